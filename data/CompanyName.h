#pragma once

#include <QString>

// The shop's name: empty until the start-up reads it from AboutConfig.regName. Report printouts
// put it at the head of the page.
extern QString companyName;
