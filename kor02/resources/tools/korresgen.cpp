// Build-time generator of the pictures: the plug-in's window icon, the
// about box's picture, the settings sheet's layout and numbering pictures,
// and the resource library's toolbar buttons, drawn here pixel by pixel and
// written out as a C++ source file holding each as a packed 24-bit
// device-independent bitmap.
//
//   korresgen OUTPUT.cpp              the plug-in's pictures
//   korresgen --toolbar OUTPUT.cpp    the resource library's buttons
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

typedef std::function<Rgb(double x, double y)> Painter;  // x, y from 0 to 1, y down

Rgb mix(Rgb a, Rgb b, double t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

// True on the arcs of a radio signal leaving the point (cx, cy) upwards.
bool onSignalArc(double x, double y, double cx, double cy, double spacing, double width, int arcs) {
    const double dx = x - cx, dy = y - cy;
    if (dy > 0 || std::fabs(dx) > -dy * 1.2) return false;
    const double d = std::sqrt(dx * dx + dy * dy);
    for (int i = 1; i <= arcs; ++i)
        if (std::fabs(d - spacing * i) < width) return true;
    return false;
}

// The window icon: an antenna mast sending on a blue tile.
Rgb icon(double x, double y) {
    const Rgb tile = mix(Rgb{30, 90, 170}, Rgb{10, 40, 100}, y);
    const Rgb white{255, 255, 255};
    if (std::fabs(x - 0.5) < 0.05 && y > 0.45 && y < 0.9) return white;
    if (y > 0.85 && y < 0.92 && std::fabs(x - 0.5) < 0.22) return white;
    if (onSignalArc(x, y, 0.5, 0.45, 0.13, 0.035, 3)) return Rgb{255, 210, 60};
    return tile;
}

// The about box's picture: a building floor plan with a signal spreading
// from an antenna inside it.
Rgb about(double x, double y) {
    const Rgb sky = mix(Rgb{235, 242, 252}, Rgb{190, 210, 240}, y);
    const Rgb wall{70, 80, 100};
    const bool inside = x > 0.12 && x < 0.88 && y > 0.3 && y < 0.9;
    const bool border = inside && (x < 0.15 || x > 0.85 || y < 0.33 || y > 0.87);
    const bool innerWall = inside && std::fabs(x - 0.5) < 0.015 && (y < 0.5 || y > 0.65);
    if (border || innerWall) return wall;
    if (std::hypot(x - 0.5, y - 0.58) < 0.035) return Rgb{200, 40, 40};
    if (onSignalArc(x, y, 0.5, 0.58, 0.1, 0.015, 4)) return Rgb{230, 120, 20};
    return inside ? Rgb{250, 250, 245} : sky;
}

// The settings sheet's pictures, drawn in pixels on a white ground.
const Rgb kPaper{255, 255, 255}, kLine{0, 0, 0}, kDevice{0, 0, 160};

bool nearSegment(double px, double py, double ax, double ay, double bx, double by, double halfWidth) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= halfWidth;
}

struct Polyline {
    std::vector<double> xy;  // x0, y0, x1, y1, ... in pixels
};

bool onPolyline(double px, double py, const Polyline& line) {
    for (size_t i = 0; i + 3 < line.xy.size(); i += 2)
        if (nearSegment(px, py, line.xy[i], line.xy[i + 1], line.xy[i + 2], line.xy[i + 3], 0.8)) return true;
    return false;
}

// A system diagram in miniature: a source box on the left, a two-way
// splitter, and its two outputs each ending in an antenna (a triangle on a
// short mast) at the right. `upper` and `lower` are the outputs' paths.
Rgb diagramPicture(double px, double py, double splitterY, const Polyline& upper, const Polyline& lower) {
    if (px >= 8 && px <= 30 && py >= splitterY - 9 && py <= splitterY + 9) {
        const bool edge = px < 10 || px > 28 || py < splitterY - 7 || py > splitterY + 7;
        return edge ? kDevice : Rgb{255, 220, 220};
    }
    if (px >= 78 && px <= 92 && py >= splitterY - 7 && py <= splitterY + 7) {
        const bool edge = px < 80 || px > 90 || py < splitterY - 5 || py > splitterY + 5;
        return edge ? kDevice : Rgb{210, 225, 255};
    }
    if (nearSegment(px, py, 30, splitterY, 78, splitterY, 0.8)) return kLine;
    for (const Polyline* out : {&upper, &lower}) {
        if (onPolyline(px, py, *out)) return kLine;
        const double ax = out->xy[out->xy.size() - 2], ay = out->xy.back();
        if (nearSegment(px, py, ax, ay, ax + 8, ay, 0.8)) return kLine;
        const double tx = ax + 8;
        if (px >= tx && px <= tx + 10 && std::fabs(py - ay) <= (tx + 10 - px) * 0.6) return kDevice;
    }
    return kPaper;
}

// Layout "up": the lower output runs straight on, the upper one steps up.
Rgb diagramUp(double x, double y) {
    const double px = x * 198, py = y * 87;
    static const Polyline upper{{92, 60, 104, 60, 104, 14, 175, 14}};
    static const Polyline lower{{92, 66, 175, 66}};
    return diagramPicture(px, py, 63, upper, lower);
}

// Layout "symmetric": the outputs step away from the splitter, up and down.
Rgb diagramSymmetric(double x, double y) {
    const double px = x * 199, py = y * 87;
    static const Polyline upper{{92, 40, 104, 40, 104, 12, 176, 12}};
    static const Polyline lower{{92, 47, 104, 47, 104, 75, 176, 75}};
    return diagramPicture(px, py, 43.5, upper, lower);
}

// A numbering cell: the digit 1 to 4 in a framed square.
Painter digitCell(int digit) {
    static const char* const kGlyphs[4][7] = {
        {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
        {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
        {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
        {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    };
    return [digit](double x, double y) {
        const double px = x * 25, py = y * 25;
        if (px < 1 || px > 24 || py < 1 || py > 24) return Rgb{90, 90, 90};
        const int col = static_cast<int>(std::floor((px - 5) / 3)), row = static_cast<int>(std::floor((py - 2) / 3));
        if (col >= 0 && col < 5 && row >= 0 && row < 7 && kGlyphs[digit - 1][row][col] == '1') return kDevice;
        return kPaper;
    };
}

// Toolbar buttons: a cable as a straight line, a device as a box with its
// ports, an antenna as a mast with its signal.
const Rgb kFace{240, 240, 240}, kInk{20, 20, 20};

Rgb cableButton(double x, double y, Rgb color, double thickness) {
    return std::fabs(y - (1.0 - x)) < thickness && x > 0.1 && x < 0.9 ? color : kFace;
}

Rgb deviceButton(double x, double y, int ports, Rgb fill) {
    const bool box = x > 0.25 && x < 0.75 && y > 0.25 && y < 0.75;
    const bool edge = box && (x < 0.32 || x > 0.68 || y < 0.32 || y > 0.68);
    if (edge) return kInk;
    if (box) return fill;
    if (x <= 0.25 && std::fabs(y - 0.5) < 0.07) return kInk;  // the input on the left
    for (int i = 0; i < ports; ++i) {
        const double py = (i + 1.0) / (ports + 1.0);
        if (x >= 0.75 && std::fabs(y - py) < 0.06) return kInk;
    }
    return kFace;
}

// A coupler: a box on its through line, the coupled port leaving the box on
// the side (sx, sy) points to (y grows downwards); the through line runs
// across that direction.
Rgb couplerButton(double x, double y, double sx, double sy) {
    const bool box = x > 0.3 && x < 0.7 && y > 0.3 && y < 0.7;
    const bool edge = box && (x < 0.36 || x > 0.64 || y < 0.36 || y > 0.64);
    if (edge) return kInk;
    if (box) return Rgb{240, 180, 120};
    const double along = (x - 0.5) * sx + (y - 0.5) * sy;      // towards the coupled port
    const double across = (x - 0.5) * -sy + (y - 0.5) * sx;    // along the through line
    if (std::fabs(along) < 0.06) return kInk;                   // the through line
    if (along > 0.2 && std::fabs(across) < 0.06) return kInk;   // the coupled port
    return kFace;
}

// A directional antenna: a mast sending its beam to the right only.
Rgb directionalAntennaButton(double x, double y, Rgb signal) {
    if (std::fabs(x - 0.3) < 0.07 && y > 0.3 && y < 0.9) return kInk;
    const double dx = x - 0.3, dy = y - 0.4, d = std::hypot(dx, dy);
    if (dx > 0 && std::fabs(dy) < dx * 0.8 && (std::fabs(d - 0.28) < 0.06 || std::fabs(d - 0.5) < 0.06)) return signal;
    return kFace;
}

struct Button {
    const char* name;
    Painter paint;
};

// One button per name the host's menus ask for, each after the placement
// command it starts: cpt, gf2, gf3, gf4, line12, line78, oht, ohr, ohb, ohl
// and the directional antenna of tx1.
const std::vector<Button>& toolbarButtons() {
    static const std::vector<Button> buttons = {
        {"CP", [](double x, double y) { return std::hypot(x - 0.5, y - 0.5) < 0.25 ? kInk : kFace; }},
        {"GF2", [](double x, double y) { return deviceButton(x, y, 2, Rgb{150, 190, 240}); }},
        {"GF3", [](double x, double y) { return deviceButton(x, y, 3, Rgb{150, 190, 240}); }},
        {"GF4", [](double x, double y) { return deviceButton(x, y, 4, Rgb{150, 190, 240}); }},
        {"LINE2", [](double x, double y) { return cableButton(x, y, Rgb{200, 30, 30}, 0.08); }},
        {"LINE78", [](double x, double y) { return cableButton(x, y, Rgb{230, 200, 20}, 0.14); }},
        {"OH1", [](double x, double y) { return couplerButton(x, y, 0, -1); }},
        {"OH2", [](double x, double y) { return couplerButton(x, y, 1, 0); }},
        {"OH3", [](double x, double y) { return couplerButton(x, y, 0, 1); }},
        {"OH4", [](double x, double y) { return couplerButton(x, y, -1, 0); }},
        {"TX1", [](double x, double y) { return directionalAntennaButton(x, y, Rgb{230, 120, 20}); }},
    };
    return buttons;
}

std::vector<uint8_t> dib(int width, int height, const Painter& paint) {
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(static_cast<uint32_t>(stride * height));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int row = height - 1; row >= 0; --row) {  // bottom-up
        int written = 0;
        for (int col = 0; col < width; ++col) {
            const Rgb c = paint((col + 0.5) / width, (row + 0.5) / height);
            out.push_back(static_cast<uint8_t>(c.b));
            out.push_back(static_cast<uint8_t>(c.g));
            out.push_back(static_cast<uint8_t>(c.r));
            written += 3;
        }
        for (; written < stride; ++written) out.push_back(0);
    }
    return out;
}

void writeArray(std::FILE* f, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::fprintf(f, "const BYTE %s[] = {", name.c_str());
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(f, "%s%u,", i % 24 ? "" : "\n    ", bytes[i]);
    std::fprintf(f, "\n};\n\n");
}

}  // namespace

int writeToolbar(std::FILE* f) {
    std::fprintf(f, "// Generated by korresgen at build time: the toolbar buttons.\n");
    std::fprintf(f, "#include \"host/win/windows.h\"\n\n");
    std::fprintf(f, "namespace {\n\n");
    const auto& buttons = toolbarButtons();
    for (const Button& b : buttons) writeArray(f, std::string("kButton") + b.name, dib(16, 16, b.paint));
    std::fprintf(f, "}  // namespace\n\n");
    std::fprintf(f, "extern const KorImageResource kZentrixBitmaps[] = {\n");
    for (const Button& b : buttons)
        std::fprintf(f, "    {0, L\"%s\", kButton%s, sizeof kButton%s},\n", b.name, b.name, b.name);
    std::fprintf(f, "};\nextern const int kZentrixBitmapCount = %d;\n", static_cast<int>(buttons.size()));
    return std::fclose(f) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    const bool toolbar = argc == 3 && std::string(argv[1]) == "--toolbar";
    if (argc != 2 && !toolbar) {
        std::fprintf(stderr, "usage: korresgen [--toolbar] OUTPUT.cpp\n");
        return 2;
    }
    const char* output = argv[argc - 1];
    std::FILE* f = std::fopen(output, "w");
    if (!f) {
        std::perror(output);
        return 1;
    }
    if (toolbar) return writeToolbar(f);
    std::fprintf(f, "// Generated by korresgen at build time: the module's pictures.\n");
    std::fprintf(f, "#include \"kor02/resources/korresources.h\"\n#include \"kor02/resources/resource.h\"\n\n");
    std::fprintf(f, "namespace {\n\n");
    writeArray(f, "kIconMainFrame", dib(32, 32, icon));
    writeArray(f, "kBitmapAbout", dib(96, 96, about));
    writeArray(f, "kBitmapDiagramUp", dib(198, 87, diagramUp));
    writeArray(f, "kBitmapDiagramSymmetric", dib(199, 87, diagramSymmetric));
    for (int digit = 1; digit <= 4; ++digit) writeArray(f, "kBitmapDigit" + std::to_string(digit), dib(25, 25, digitCell(digit)));
    std::fprintf(f, "}  // namespace\n\n");
    std::fprintf(f, "const KorImageResource kKorBitmaps[] = {\n"
                    "    {IDB_ABOUT, nullptr, kBitmapAbout, sizeof kBitmapAbout},\n"
                    "    {IDB_SHEET_DIAGRAM_UP, nullptr, kBitmapDiagramUp, sizeof kBitmapDiagramUp},\n"
                    "    {IDB_SHEET_DIAGRAM_SYMMETRIC, nullptr, kBitmapDiagramSymmetric, sizeof kBitmapDiagramSymmetric},\n");
    for (int digit = 1; digit <= 4; ++digit)
        std::fprintf(f, "    {IDB_SHEET_DIGIT1 + %d, nullptr, kBitmapDigit%d, sizeof kBitmapDigit%d},\n", digit - 1, digit, digit);
    std::fprintf(f, "};\nconst int kKorBitmapCount = 7;\n\n");
    std::fprintf(f, "const KorImageResource kKorIcons[] = {\n"
                    "    {IDR_MAINFRAME, nullptr, kIconMainFrame, sizeof kIconMainFrame},\n};\n"
                    "const int kKorIconCount = 1;\n");
    return std::fclose(f) == 0 ? 0 : 1;
}
