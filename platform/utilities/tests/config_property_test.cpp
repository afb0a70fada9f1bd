/*
 * Checks configuration lookups through the process environment, which the test cleans up
 * afterwards.
 */
#include <utilities/config_property.h>

#include <gtest/gtest.h>

using frontend::utilities::get_config_property;

TEST(ConfigProperty, TheEnvironmentGivesTheValueAndAMissingOneIsEmpty) {
    qputenv("TABLE_CLIENT_PARTNER_ID", "12");
    // Set but empty here, unset on the next line: both must read as "".
    qputenv("TABLE_CLIENT_VERSION", "");
    qunsetenv("TABLE_CLIENT_PACKAGE_ID");
    EXPECT_EQ(get_config_property("PARTNER_ID"), "12");
    EXPECT_EQ(get_config_property("VERSION"), "");
    EXPECT_EQ(get_config_property("PACKAGE_ID"), "");
    qunsetenv("TABLE_CLIENT_PARTNER_ID");
    qunsetenv("TABLE_CLIENT_VERSION");
}
