# zlib and minizip's zip reader, compiled from Debian's zlib source package.
# Target: velmo::zlib (static; includes <zlib.h>, <unzip.h>, <ioapi.h>).
set(ZLIB_SRC ${VELMO_DEPS_DIR}/src/zlib)
if(NOT EXISTS ${ZLIB_SRC}/zlib.h)
  message(FATAL_ERROR "zlib sources missing in ${ZLIB_SRC}; run scripts/prepare.sh")
endif()
add_library(velmo_zlib STATIC
  ${ZLIB_SRC}/adler32.c ${ZLIB_SRC}/compress.c ${ZLIB_SRC}/crc32.c ${ZLIB_SRC}/deflate.c
  ${ZLIB_SRC}/gzclose.c ${ZLIB_SRC}/gzlib.c ${ZLIB_SRC}/gzread.c ${ZLIB_SRC}/gzwrite.c
  ${ZLIB_SRC}/infback.c ${ZLIB_SRC}/inffast.c ${ZLIB_SRC}/inflate.c ${ZLIB_SRC}/inftrees.c
  ${ZLIB_SRC}/trees.c ${ZLIB_SRC}/uncompr.c ${ZLIB_SRC}/zutil.c
  ${ZLIB_SRC}/contrib/minizip/ioapi.c ${ZLIB_SRC}/contrib/minizip/unzip.c)
target_include_directories(velmo_zlib SYSTEM PUBLIC ${ZLIB_SRC} ${ZLIB_SRC}/contrib/minizip)
# minizip's unzip.c always builds without decryption (it defines NOUNCRYPT itself), so
# encrypted entries cannot be read; the programs' skin is not encrypted.
target_compile_definitions(velmo_zlib PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(velmo_zlib PRIVATE -w)
add_library(velmo::zlib ALIAS velmo_zlib)
