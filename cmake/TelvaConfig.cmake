# One configuration shared by every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(TELVA_WERROR "Treat warnings as errors" OFF)
option(TELVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(telva_config INTERFACE)
target_compile_definitions(telva_config INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    TELVA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    TELVA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    TELVA_VERSION_REVISION=${PROJECT_VERSION_PATCH})
target_compile_options(telva_config INTERFACE -Wall -Wextra -pedantic)
if(TELVA_WERROR)
    target_compile_options(telva_config INTERFACE -Werror)
endif()
if(TELVA_BUILD_FUZZ)
    # The whole core is instrumented so that libFuzzer sees the coverage of the code under test.
    target_compile_options(telva_config INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(telva_config INTERFACE -fsanitize=address,undefined)
endif()
if(TELVA_SANITIZE)
    target_compile_options(telva_config INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(telva_config INTERFACE -fsanitize=address,undefined)
endif()

# Collects the sources of one folder tree, so that a new file needs no edit here.
function(telva_sources out dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    set(${out} ${found} PARENT_SCOPE)
endfunction()
