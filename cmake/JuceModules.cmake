# Module libraries and header-only views of them; see the top-level CMakeLists.txt.

add_library (velm_juce_options INTERFACE)
target_compile_definitions (velm_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XCURSOR=1
    JUCE_USE_XSHM=1
    JUCE_USE_XRENDER=0
    JUCE_APPLICATION_NAME_STRING="Orvo Velm"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")
target_compile_features (velm_juce_options INTERFACE cxx_std_20)

set (velm_core_modules juce_core juce_events juce_data_structures)
set (velm_gui_modules juce_graphics juce_gui_basics juce_gui_extra)

function (velm_module_definitions target scope)
    foreach (module IN LISTS ARGN)
        target_compile_definitions (${target} ${scope} JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
endfunction()

get_target_property (velm_juce_include_dirs juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

add_library (velm_juce_headers_core INTERFACE)
target_include_directories (velm_juce_headers_core SYSTEM INTERFACE ${velm_juce_include_dirs})
target_link_libraries (velm_juce_headers_core INTERFACE velm_juce_options)
velm_module_definitions (velm_juce_headers_core INTERFACE ${velm_core_modules})

add_library (velm_juce_headers_gui INTERFACE)
target_link_libraries (velm_juce_headers_gui INTERFACE velm_juce_headers_core)
velm_module_definitions (velm_juce_headers_gui INTERFACE ${velm_gui_modules})

if (NOT VELM_CORE_ONLY)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (VELM_FREETYPE REQUIRED IMPORTED_TARGET freetype2 fontconfig)
endif()

set (velm_juce_modules_dir "${velm_juce_include_dirs}")
list (GET velm_juce_modules_dir 0 velm_juce_modules_dir)

function (velm_module_sources out)
    set (sources)
    foreach (module IN LISTS ARGN)
        list (APPEND sources "${velm_juce_modules_dir}/${module}/${module}.cpp")
    endforeach()
    set (${out} ${sources} PARENT_SCOPE)
endfunction()

velm_module_sources (velm_core_module_sources ${velm_core_modules})
add_library (velm_juce_core STATIC ${velm_core_module_sources})
target_link_libraries (velm_juce_core
    PUBLIC velm_juce_headers_core ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)

set_target_properties (velm_juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
# No warnings and no debug information for the framework's own sources: we never step into them,
# and they are the largest part of every build.
target_compile_options (velm_juce_core PRIVATE -w -g0)

if (NOT VELM_CORE_ONLY)
    # The GUI modules only: the core modules come from velm_juce_core, so each module is
    # compiled once per build tree (their sources do not depend on the GUI modules' presence).
    velm_module_sources (velm_gui_module_sources ${velm_gui_modules})
    add_library (velm_juce_gui STATIC ${velm_gui_module_sources})
    target_link_libraries (velm_juce_gui
        PUBLIC velm_juce_core velm_juce_headers_gui ZLIB::ZLIB PNG::PNG JPEG::JPEG PkgConfig::VELM_FREETYPE
               Threads::Threads ${CMAKE_DL_LIBS} rt)
    set_target_properties (velm_juce_gui PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options (velm_juce_gui PRIVATE -w -g0)
endif()
