#pragma once

#include "data/MemberRecords.h"
#include "data/SalesRecords.h"
#include "data/SettingRecords.h"
#include "data/StaffRecords.h"

// Describes every record type to the database layer, so that each database opened afterwards has
// all of their tables. KesraDatabase::open calls it; calling it again does nothing.
void registerRecordTypes();
