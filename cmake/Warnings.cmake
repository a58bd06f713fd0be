# Warnings are errors on our own code; JUCE's headers are system includes and
# its module sources are compiled without warnings (cmake/JuceModules.cmake).
add_library (velm_warnings INTERFACE)
target_compile_options (velm_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder
    -Wsign-compare -Wunused -Wno-missing-field-initializers -Werror)

set (VELM_SANITIZER "" CACHE STRING "Sanitizers for the whole build: empty, 'address,undefined' or 'thread'")
if (VELM_SANITIZER)
    add_compile_options (-fsanitize=${VELM_SANITIZER} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=${VELM_SANITIZER})
endif()
