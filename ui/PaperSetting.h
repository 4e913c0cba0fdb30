#pragma once

#include <optional>

// The print preview's stored paper: the index in its paper list (0 A3 ... 8 custom) and the page
// height and width in millimetres.
struct PaperSetting {
    int pageSize = 1;
    double pageHeight = 297;
    double pageWidth = 210;
};

// The stored paper when the database is open and holds one.
std::optional<PaperSetting> loadPaperSetting();
// Replaces the stored paper without a commit: it lasts with the caller's next commit.
void storePaperSetting(const PaperSetting& setting);
