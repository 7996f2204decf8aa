# The R-free engine as a static library: every source outside src/r, with
# the libraries it links. Shared by the C++ tests and the command line.
set(TOLP_SRC ${TOLP_ROOT}/src)

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
# BAM, CRAM and SAM are read and written through htslib.
pkg_check_modules(HTS REQUIRED IMPORTED_TARGET htslib)
# Hosts hand the Levenshtein matchers libedlib itself as their aligner.
pkg_check_modules(EDLIB REQUIRED IMPORTED_TARGET edlib-1)
find_package(ZLIB REQUIRED)
find_package(TBB CONFIG REQUIRED)

function(tolp_add_engine_library name)
  file(GLOB engine_sources CONFIGURE_DEPENDS
    ${TOLP_SRC}/core/*.cpp ${TOLP_SRC}/io/*.cpp ${TOLP_SRC}/container/*.cpp
    ${TOLP_SRC}/engine/*.cpp ${TOLP_SRC}/ops/*.cpp ${TOLP_SRC}/match/*.cpp)
  add_library(${name} STATIC ${engine_sources})
  target_include_directories(${name} PUBLIC ${TOLP_SRC} ${TOLP_ROOT}/inst/include)
  target_link_libraries(${name} PUBLIC PkgConfig::ZSTD PkgConfig::DEFLATE PkgConfig::ISAL PkgConfig::HTS
    ZLIB::ZLIB TBB::tbb Threads::Threads)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()
