#pragma once

#include "data/KesraCursor.h"
#include "data/SettingRecords.h"

// Brings the records of a database stored at an older data version up to currentDataVersion.
// `about` is an update cursor on the AboutConfig row; each step runs when the stored version
// calls for it and first writes its own version there. Nothing is committed: the caller's next
// commit makes every step durable at once, and a rollback leaves the stored data as they were.
void upgradeData(KesraCursor<AboutConfig>& about);
