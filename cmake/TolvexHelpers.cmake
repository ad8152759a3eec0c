# Small wrappers so that every target of the project is declared the same way.

# tolvex_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [BACKENDS | SERVER_BACKENDS])
# Builds one QtTest executable. Without BACKENDS it is registered once with ctest.
# With BACKENDS it is registered once per database backend (embedded, fbserver, mysql);
# SERVER_BACKENDS registers it for the two servers only (fbserver, mysql), for tests of many
# processes on one database, which the embedded engine is not made for;
# the test reads the backend from TOLVEX_TEST_BACKEND (see tests/support/testdb.h).
function(tolvex_add_test)
    cmake_parse_arguments(T "BACKENDS;SERVER_BACKENDS;GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE tolvex_testsupport Qt6::Test ${T_LIBS})
    set(env "QT_QPA_PLATFORM=offscreen" "TOLVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(T_BACKENDS OR T_SERVER_BACKENDS)
        set(backends embedded fbserver mysql)
        if(T_SERVER_BACKENDS)
            set(backends fbserver mysql)
        endif()
        foreach(backend ${backends})
            add_test(NAME ${T_NAME}:${backend} COMMAND ${T_NAME})
            set_tests_properties(${T_NAME}:${backend} PROPERTIES
                ENVIRONMENT "${env};TOLVEX_TEST_BACKEND=${backend}"
                LABELS "db;${backend};${T_LABELS}" TIMEOUT 900)
        endforeach()
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" TIMEOUT 600)
    endif()
endfunction()
