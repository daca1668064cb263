#include <gtest/gtest.h>

#include "shared/text.h"

TEST(Text, Placeholder) { EXPECT_EQ(text::plainNumber(5), QStringLiteral(" 5")); }
