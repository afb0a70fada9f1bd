#include <gtest/gtest.h>

#include <gui/manager.h>

// The tests run the manager's event loop, so the application object exists for
// the whole run, made the way the client makes it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    frontend::gui::manager::create_application(argc, argv);
    int const result = RUN_ALL_TESTS();
    frontend::gui::manager::destroy();
    return result;
}
