#pragma once

#include "config/DataFileError.h"

// An input file that an image cannot be built from.
using ImageBuildError = DataFileError;
