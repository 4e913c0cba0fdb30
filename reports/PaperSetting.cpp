#include "reports/PaperSetting.h"

// The paper table arrives with the record schemas; until then nothing is kept between previews.
std::optional<PaperSetting> loadPaperSetting() { return std::nullopt; }

void storePaperSetting(const PaperSetting&) {}
