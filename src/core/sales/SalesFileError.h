#pragma once

#include "config/DataFileError.h"

// A file of the sales side (the department list, the department settings) that cannot be used.
using SalesFileError = DataFileError;
