// Registration of plain functions for the host's command events: each
// registered function hears the global name of every host command at that
// event, until it is removed.
#pragma once

typedef void (*CbCommandFunction)(const wchar_t* globalName);

class cbRegister {
public:
    // Registering a function twice for one event calls it once.
    static void RgCommandWillStartReactor(CbCommandFunction fn);
    static void RgCommandEndedReactor(CbCommandFunction fn);
    static void RgCommandCancelledReactor(CbCommandFunction fn);
    static void RgCommandFailedReactor(CbCommandFunction fn);
    // Removes the function from all four events.
    static void unRgCommandWillStartReactor(CbCommandFunction fn);
};
