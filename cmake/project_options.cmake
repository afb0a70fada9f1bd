# Shared build settings: one place for warnings, sanitizers and test registration.

if(TABLE_CLIENT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC leaves the check of float-to-integer conversions out of "undefined" (clang
        # has it there); the games convert server numbers so.
        add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
        add_link_options(-fsanitize=float-cast-overflow)
    endif()
endif()

# ThreadSanitizer, for the Qt-free harness only: Debian's Qt is not built for it.
option(TABLE_CLIENT_SANITIZE_THREAD "Build the thread sanitizer harness with -fsanitize=thread" OFF)
if(TABLE_CLIENT_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# libFuzzer targets: clang only, in a tree built with the sanitizers (the sanitizer
# suite's tree, whose libraries they share). Every library gets the fuzzer's coverage
# hooks; a finding of either sanitizer ends the run.
option(TABLE_CLIENT_FUZZ "Build the libFuzzer targets (clang, with TABLE_CLIENT_SANITIZE)" OFF)
if(TABLE_CLIENT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT TABLE_CLIENT_SANITIZE)
        message(FATAL_ERROR "TABLE_CLIENT_FUZZ needs clang and TABLE_CLIENT_SANITIZE: "
                            "configure with CXX=clang++ -DTABLE_CLIENT_SANITIZE=ON")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_custom_target(fuzz_targets)
endif()

# Warnings for every target of ours; CI turns them into errors.
option(TABLE_CLIENT_WERROR "Treat compiler warnings as errors" OFF)
# With clang also a template or inline function used where its definition is not
# included: another file may emit it in one build and not in the next (an optimised
# build inlines it there), and the link fails.
function(table_client_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # In a batch every source is an included file, and gcc then takes a test
        # fixture in an anonymous namespace for one declared in a header.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE -Wundefined-func-template -Wundefined-inline)
    endif()
    if(TABLE_CLIENT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# A shared library of ours: warnings on and no undefined symbols left for load
# time (a missing moc or a forgotten source shows at link time).
function(table_client_shared_library target)
    add_library(${target} SHARED ${ARGN})
    table_client_warnings(${target})
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    if(TABLE_CLIENT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # clang links its sanitizers' runtime, with the fuzzer's coverage hooks, into
        # each program and leaves them undefined in shared libraries.
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()

# One test executable per library. The tests are listed at build time, each
# with a time-out so a hung test cannot stall the suite.
#
# Beside that list, <tree>/whole_programs holds runs of each test program whole
# (ctest --test-dir <tree>/whole_programs), in SHARDS parts where it is long: under
# the sanitizers a process's start costs more than most tests, and one process
# running many tests also shows a test that leaves something behind for the next.
if(TABLE_CLIENT_TESTS)
    set(TABLE_CLIENT_WHOLE_PROGRAMS "${CMAKE_BINARY_DIR}/whole_programs")
    file(WRITE "${TABLE_CLIENT_WHOLE_PROGRAMS}/CTestTestfile.cmake" "")
endif()
function(table_client_test target)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    table_client_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} test_support GTest::gtest GTest::gmock)
    if(TABLE_CLIENT_FUZZ)
        # The tests' own code needs neither the optimiser nor the fuzzer's hooks: both
        # would only cost build and run time.
        target_compile_options(${target} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
    endif()
    # The sanitizer suite runs whole programs (below): listing each program's tests
    # there would cost a sanitized start per program at every build, so that tree
    # lists them only when its own per-test list is run.
    set(discovery POST_BUILD)
    if(TABLE_CLIENT_SANITIZE)
        set(discovery PRE_TEST)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE ${discovery}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

    math(EXPR whole_timeout "${ARG_TIMEOUT} * 4")
    # A program that runs the tests, as gtest_discover_tests honours it.
    set(emulator "$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>")
    set(command "$<$<BOOL:${emulator}>:\"${emulator}\" >\"$<TARGET_FILE:${target}>\"")
    set(runs "")
    foreach(shard RANGE 1 ${ARG_SHARDS})
        math(EXPR index "${shard} - 1")
        set(name "${target}/${shard}")
        string(APPEND runs
            "add_test([=[${name}]=] ${command})\n"
            "set_tests_properties([=[${name}]=] PROPERTIES"
            " WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" TIMEOUT ${whole_timeout}"
            " ENVIRONMENT \"GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}\")\n")
    endforeach()
    file(GENERATE OUTPUT "${TABLE_CLIENT_WHOLE_PROGRAMS}/${target}.cmake" CONTENT "${runs}")
    file(APPEND "${TABLE_CLIENT_WHOLE_PROGRAMS}/CTestTestfile.cmake"
         "include(\"${TABLE_CLIENT_WHOLE_PROGRAMS}/${target}.cmake\")\n")
endfunction()

# A thread sanitizer harness: a plain program without Qt, built with the tsan
# flavour and run by the tsan_harnesses target's users (tools/run_tests.sh tsan).
if(TABLE_CLIENT_SANITIZE_THREAD)
    add_custom_target(tsan_harnesses)
endif()
function(table_client_tsan_harness target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    table_client_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} Threads::Threads)
    add_dependencies(tsan_harnesses ${target})
endfunction()

# A libFuzzer target, built only with TABLE_CLIENT_FUZZ: one reader of outside input
# with its committed seed corpus (folder CORPUS) and, optionally, dictionary files.
# tools/fuzz.sh finds the targets through fuzz_targets.txt in the build folder.
function(table_client_fuzz_target target)
    if(NOT TABLE_CLIENT_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBRARIES;DICTIONARY" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    table_client_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${target})
    # libFuzzer takes one dictionary: a target's several files are joined into one.
    set(dictionary "")
    if(ARG_DICTIONARY)
        set(dictionary "${CMAKE_BINARY_DIR}/fuzz_dictionaries/${target}.dict")
        file(WRITE "${dictionary}" "")
        foreach(part IN LISTS ARG_DICTIONARY)
            file(READ "${part}" text)
            file(APPEND "${dictionary}" "${text}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${part}")
        endforeach()
    endif()
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz_targets.txt" "${target}|${ARG_CORPUS}|${dictionary}\n")
endfunction()

# A Google Benchmark program, built only with TABLE_CLIENT_BENCHMARKS. tools/run_tests.sh
# release finds them through benchmarks.txt in the build folder.
if(TABLE_CLIENT_BENCHMARKS)
    file(WRITE "${CMAKE_BINARY_DIR}/benchmarks.txt" "")
endif()
function(table_client_benchmark target)
    if(NOT TABLE_CLIENT_BENCHMARKS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    table_client_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark)
    file(APPEND "${CMAKE_BINARY_DIR}/benchmarks.txt" "${target}\n")
endfunction()
