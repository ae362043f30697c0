// The Win32 platform layer against the real system, under wine.
#include "gtest/gtest.h"
#include "platform/platform.h"
