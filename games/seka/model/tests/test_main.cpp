#include <QCoreApplication>

#include <gtest/gtest.h>

// The hand-history file lies under the data folder, which the core application names.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
