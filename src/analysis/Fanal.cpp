#include "analysis/Fanal.h"
