// Checks of a whole drawing after a road of commands: every cable end and
// every linked device port agree on both sides, and cable ends lie on the
// ports they name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct RoadSurvey {
    int cables = 0;
    int devices = 0;
    int linkedPorts = 0;
    int linkedCableEnds = 0;
    std::vector<std::wstring> codes;
    std::vector<double> antennaLevels; // GSM level at each antenna that has one, in drawing order   // device codes, in drawing order
    std::vector<std::string> ports;    // "device 2A port 0 at (x,y) linked|free", for failure messages
    std::vector<std::string> freeEnds; // cable ends linked to nothing ("cable 2F start at (x,y)")
    std::vector<std::string> faults;   // one line per broken link, empty when all agree
};

// Surveys the model space of the working drawing; the plug-in must be loaded.
RoadSurvey SurveyRoad();

// The counts, faults, free ends and ports, for failure messages.
std::ostream& operator<<(std::ostream& out, const RoadSurvey& s);
