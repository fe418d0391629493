# kivo_add_editor_tests(LABELS <labels> [TEST_DIR])
#
# Adds every *Test.cpp of the calling folder as a Qt Test program on the real main window,
# linked against all editor modules: offscreen, or, for *XvfbTest.cpp, on the real X server the CI
# script starts (label "xvfb", one such test at a time, as they share the screen and the focus). The X tests
# name their platform, as the test script sets the offscreen one for everything else. The window tests share their fixture
# (shell/tests/support/EditorFixture.h). TEST_DIR passes the folder to the tests as KIVO_TEST_DIR,
# for tests that start local servers from scripts kept beside them. The names of the tests made
# are returned in KIVO_EDITOR_TEST_NAMES for folder-specific properties.
function(kivo_add_editor_tests)
    cmake_parse_arguments(ARG "TEST_DIR" "" "LABELS" ${ARGN})
    find_package(Qt6 REQUIRED COMPONENTS Test)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    set(names "")
    foreach(test_source ${sources})
        get_filename_component(test_name ${test_source} NAME_WE)
        add_executable(${test_name} ${test_source})
        set_target_properties(${test_name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${test_name} PRIVATE kivo_modules Qt6::Test)
        if(TARGET kivo_imaging_test_support)
            # Pictures made in code by the imaging library's fixtures (camera RAW files).
            target_link_libraries(${test_name} PRIVATE kivo_imaging_test_support)
        endif()
        target_include_directories(${test_name} PRIVATE ${PROJECT_SOURCE_DIR}/shell/tests)
        if(ARG_TEST_DIR)
            target_compile_definitions(${test_name} PRIVATE
                KIVO_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
        add_test(NAME ${test_name} COMMAND ${test_name})
        if(test_name MATCHES "Xvfb")
            set_tests_properties(${test_name} PROPERTIES LABELS "xvfb" RESOURCE_LOCK kivo_x_server
                ENVIRONMENT "QT_QPA_PLATFORM=xcb")
        else()
            set_tests_properties(${test_name} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
        endif()
        list(APPEND names ${test_name})
    endforeach()
    set(KIVO_EDITOR_TEST_NAMES ${names} PARENT_SCOPE)
endfunction()

# kivo_add_scaled_xvfb_test(<XvfbTest> <scale>...)
#
# Runs an X server test once more for each display scale (QT_SCALE_FACTOR), as
# <XvfbTest>.scale<scale>: there Qt's coordinates are no longer the X server's pixels.
function(kivo_add_scaled_xvfb_test test_name)
    foreach(scale ${ARGN})
        add_test(NAME ${test_name}.scale${scale} COMMAND ${test_name})
        set_tests_properties(${test_name}.scale${scale} PROPERTIES LABELS "xvfb"
            RESOURCE_LOCK kivo_x_server
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_SCALE_FACTOR=${scale}")
    endforeach()
endfunction()

# kivo_add_wayland_test(<target> <test name>)
#
# Runs a test program as a client of a weston of its own (scripts/with-weston), on Qt's wayland
# platform; label "wayland". Skipped (exit 77) where weston is not installed. A test named
# *XvfbTest gets a weston in a window of the CI script's X server, whose keyboard and mouse are
# weston's seat (real key events for the client); it shares that server with the X tests.
function(kivo_add_wayland_test target test_name)
    if(test_name MATCHES "Xvfb")
        add_test(NAME ${test_name}
            COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-weston --x11 $<TARGET_FILE:${target}>)
        set_tests_properties(${test_name} PROPERTIES LABELS "wayland;xvfb" SKIP_RETURN_CODE 77
            RESOURCE_LOCK kivo_x_server)
    else()
        add_test(NAME ${test_name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-weston $<TARGET_FILE:${target}>)
        set_tests_properties(${test_name} PROPERTIES LABELS "wayland" SKIP_RETURN_CODE 77)
    endif()
endfunction()
