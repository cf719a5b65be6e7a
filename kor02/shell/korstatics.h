// The order in which the module's static objects are built when the module
// is loaded, and destroyed in reverse when it is closed. Each static object
// of the module that takes part carries its rank with KOR_STATIC_RANK; the
// module's attachment to the resource chain (the loader's process-attach
// call) ranks last, so every ranked object exists before it and is
// destroyed after the module has left the chain.
#pragma once

#define KOR_STATIC_RANK(rank) __attribute__((init_priority(rank)))

#define KOR_RANK_LEVEL_WALK_LIST 1001
#define KOR_RANK_LAST_ENTITY 1002
#define KOR_RANK_PREVIOUS_SELECTION 1003
#define KOR_RANK_GRIP_SNAPSHOTS 1004
#define KOR_RANK_JZLINE_CLASS 1005
#define KOR_RANK_OPTIONS 1006
#define KOR_RANK_DATA_CLASSES 1007
#define KOR_RANK_CANDIDATE_CABLES 1008
#define KOR_RANK_MODULE_ATTACH 1100
