/*
 * Passes the arguments to run_client, whose result becomes the exit code.
 */
#include "startup.h"

int main(int argc, char** argv) {
    return client::run_client(argc, argv);
}
