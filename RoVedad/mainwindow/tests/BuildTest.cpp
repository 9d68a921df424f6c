#include <gtest/gtest.h>
#include "CKvMainEditWindow.h"
TEST(Build, Links) { SUCCEED(); }
