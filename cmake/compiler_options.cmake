# The compiler's and linker's options: warnings, hardening, and the
# sanitizers' and fuzzers' builds.
add_compile_options(-Wall -Wextra -Wshadow)
# Warnings as errors: the test command builds with it, so that a warning
# fails the build it appears in.
option(QRV_WERROR "Treat compiler warnings as errors" OFF)
if(QRV_WERROR)
  add_compile_options(-Werror)
endif()

# Built hardened, as Debian builds: position-independent, stack protector,
# full RELRO with bind-now, and fortified functions (which need the
# optimizer, and leave the sanitizers' builds alone).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(-Wl,-z,relro,-z,now)
# Relative relocations packed (DT_RELR, where the linker and the C library
# know it): the table the dynamic loader reads at every start shrinks from
# about 20 KiB to 1 KiB, pages each run would map.
# Some linkers (binutils' for arm64 in Debian 12) ignore the option with
# only a warning: with warnings fatal, the check finds them out.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,--fatal-warnings,-z,pack-relative-relocs" QRV_LINKER_PACKS_RELOCATIONS)
if(QRV_LINKER_PACKS_RELOCATIONS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
# Code and data the program never reaches are left out of it: fewer pages
# to map, a smaller resident set.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
# Optimized for size: the program spends its time waiting for keys and the
# printer, and every page of its code is mapped in each dock's session
# (about 70 KiB less than with -O2). It comes after the build type's -O2,
# so it is the one that counts; a Debug build stays unoptimized.
add_compile_options($<$<CONFIG:Release,RelWithDebInfo>:-Os>)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
option(QRV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Clang's fuzzers (libFuzzer), with the same sanitizers.
option(QRV_FUZZERS "Build the fuzzers (needs clang)" OFF)
if(QRV_SANITIZE OR QRV_FUZZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QRV_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(NOT QRV_SANITIZE AND NOT QRV_FUZZERS)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
