// The loss rows of the settings object as one list. The members, their
// defaults, the key table and the lookups are all generated from these
// lists, so a row's name, its eight cells and its eight keys cannot drift
// apart.
//
// A cell is m_<stem>_<slot>; a device row also has its name m_str<stem>.
#pragma once

// The eight cells of a row in slot order (the order of the stored keys):
// gsm, cdma, td_scdma, wcdma, cdma2000, wlan, dcs, phs.
#define KOR_LOSS_SLOTS(C, stem) \
    C(stem, gsm)                \
    C(stem, cdma)               \
    C(stem, td_scdma)           \
    C(stem, wcdma)              \
    C(stem, cdma2000)           \
    C(stem, wlan)               \
    C(stem, dcs)                \
    C(stem, phs)

// Cable loss blocks in display order (1/2-inch, 7/8-inch, jumper, 8D, leaky
// cable, pigtail), each X(stem, display name).
#define KOR_CABLE_LOSS_ROWS(X) \
    X(l12, L"1/2线")           \
    X(l78, L"7/8线")           \
    X(lTiao, L"跳线")          \
    X(l8D, L"8D线")            \
    X(lXL, L"泄缆")            \
    X(lWQ, L"尾纤")

// Device loss groups of three rows, each G(stem1, name1, stem2, name2,
// stem3, name3). Power splitters and couplers run cavity (q), microstrip
// (w), low-frequency (d) within a group.
#define KOR_SPLITTER_LOSS_GROUPS(G)                                                   \
    G(2gf_q, L"二功分(腔体)", 2gf_w, L"二功分(微带)", 2gf_d, L"二功分(低频)")         \
    G(3gf_q, L"三功分(腔体)", 3gf_w, L"三功分(微带)", 3gf_d, L"三功分(低频)")         \
    G(4gf_q, L"四功分(腔体)", 4gf_w, L"四功分(微带)", 4gf_d, L"四功分(低频)")

#define KOR_COMBINER_LOSS_GROUPS(G) G(2hl, L"二合路器", 3hl, L"三合路器", 4hl, L"四合路器")

#define KOR_DIVIDER_LOSS_GROUPS(G) G(2fl, L"二分路器", 3fl, L"三分路器", 4fl, L"四分路器")

#define KOR_COUPLER_LOSS_GROUPS(G)                                                                  \
    G(5oh_q, L"偶合器(5dB腔体)", 5oh_w, L"偶合器(5dB微带)", 5oh_d, L"偶合器(5dB低频)")              \
    G(6oh_q, L"偶合器(6dB腔体)", 6oh_w, L"偶合器(6dB微带)", 6oh_d, L"偶合器(6dB低频)")              \
    G(7oh_q, L"偶合器(7dB腔体)", 7oh_w, L"偶合器(7dB微带)", 7oh_d, L"偶合器(7dB低频)")              \
    G(10oh_q, L"偶合器(10dB腔体)", 10oh_w, L"偶合器(10dB微带)", 10oh_d, L"偶合器(10dB低频)")        \
    G(15oh_q, L"偶合器(15dB腔体)", 15oh_w, L"偶合器(15dB微带)", 15oh_d, L"偶合器(15dB低频)")        \
    G(20oh_q, L"偶合器(20dB腔体)", 20oh_w, L"偶合器(20dB微带)", 20oh_d, L"偶合器(20dB低频)")        \
    G(30oh_q, L"偶合器(30dB腔体)", 30oh_w, L"偶合器(30dB微带)", 30oh_d, L"偶合器(30dB低频)")        \
    G(40oh_q, L"偶合器(40dB腔体)", 40oh_w, L"偶合器(40dB微带)", 40oh_d, L"偶合器(40dB低频)")

// The device groups in the order the object declares them.
#define KOR_DEVICE_LOSS_GROUPS(G) \
    KOR_SPLITTER_LOSS_GROUPS(G)   \
    KOR_COMBINER_LOSS_GROUPS(G)   \
    KOR_DIVIDER_LOSS_GROUPS(G)    \
    KOR_COUPLER_LOSS_GROUPS(G)
