#include "data/CompanyName.h"

QString companyName;
