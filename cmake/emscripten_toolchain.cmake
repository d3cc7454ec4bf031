# The toolchain of the web build: emscripten's own CMake toolchain, found
# through em-config wherever the emscripten package put it.
find_program(GROLK_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${GROLK_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE grolk_emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
include(${grolk_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
