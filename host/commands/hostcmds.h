// The host's own commands as the rest of the host sees them: registering
// them with the editor, and the drawing-file operations that OPEN, SAVE and
// SAVEAS run, for the host program to use at start and exit as well.
#pragma once

#include <string>

class AcDbDatabase;

// Registers MOVE, COPY, ROTATE, SCALE, MIRROR, ARRAY, ERASE, EXPLODE,
// COPYCLIP, CUTCLIP, PASTECLIP, GRIP_STRETCH, LINE, PLINE, ZOOM, LIST, OPEN, SAVE,
// SAVEAS, EXPORT, APPLOAD and ARX as the editor's built-in commands.
// Calling it again changes nothing.
void korRegisterHostCommands();
// Removes them again (tests).
void korUnregisterHostCommands();

// Reads a DXF drawing and makes it the working database and the document's
// drawing, named after the file. The database is the host's until the next
// open replaces it; a drawing the caller made stays the caller's. False,
// with the reason in error and the working database unchanged, when the
// file cannot be used. Problems of a drawing that could be used are
// printed on the command line.
bool korOpenDrawing(const std::wstring& path, std::wstring* error);

// Writes the working database as DXF (through a temporary file, so a failed
// save leaves any earlier file as it was) and names the document after the
// file. False with the reason in error.
bool korSaveDrawing(const std::wstring& path, std::wstring* error);
