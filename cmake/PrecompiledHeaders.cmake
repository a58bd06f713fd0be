# The framework's headers (and GoogleTest's, and cpp-httplib's) are most of the work of every
# compile of ours: each target parses them once, into a precompiled header, instead of once
# per source file. Core targets see only the core modules, as they include only those.

set (velm_core_pch
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>)
set (velm_gui_pch ${velm_core_pch} <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>)

function (velm_precompile target)
    if (TARGET ${target})
        target_precompile_headers (${target} PRIVATE ${ARGN})
    endif()
endfunction()

velm_precompile (velm_core ${velm_core_pch})
velm_precompile (velm_ui ${velm_gui_pch})
velm_precompile (velm_store ${velm_core_pch} <httplib.h>)
velm_precompile (velm_test_support ${velm_core_pch} <gtest/gtest.h>)
velm_precompile (velm_core_tests ${velm_core_pch} <gtest/gtest.h> <httplib.h>)
velm_precompile (velm_ui_tests ${velm_gui_pch} <gtest/gtest.h> <httplib.h>)

# GCC 12 reports std::string's own operator+ as writing out of bounds (a false positive fixed
# in GCC 13) in test bodies once the standard library comes from a precompiled header.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    foreach (target velm_core_tests velm_ui_tests)
        if (TARGET ${target})
            target_compile_options (${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
        endif()
    endforeach()
endif()
