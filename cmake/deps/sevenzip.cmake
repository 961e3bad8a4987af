# 7-Zip's archive engine and its console extractor, compiled from Debian's 7zip source
# package (scripts/fetch-sources.sh unpacks it into ${VELMO_DEPS_DIR}/src/7zip).
#
# sevenzip_engine: an OBJECT library. 7-Zip's handlers and codecs register themselves
#   from static constructors in their own object files, which nothing else references;
#   a plain static library would let the linker drop them. Extract-only: the handlers
#   7z, cab, lzma (with lzma86) and zip, and every codec they need to decode.
#   Include root: ${SEVENZIP_SRC} (e.g. "CPP/7zip/Archive/IArchive.h").
# sevenzip_7zr: 7-Zip's own console program 7zr.exe (Bundles/Alone7z), built from the
#   same source with the same compiler and flags: the reference extractor of the tests
#   and the benchmark.
#
# Debian's source has no RAR code, so the lists below are our own, not the bundles'
# makefiles.
include_guard(GLOBAL)

set(SEVENZIP_SRC ${VELMO_DEPS_DIR}/src/7zip)
if(NOT EXISTS ${SEVENZIP_SRC}/CPP/7zip/Archive/IArchive.h)
  message(FATAL_ERROR "7-Zip sources missing in ${SEVENZIP_SRC}; run scripts/prepare.sh")
endif()

# 7-Zip's own release flags for gcc (7zip_gcc.mak), for the engine and 7zr alike; -O2
# comes after CMake's -O3 and wins. Its code needs the whole of <windows.h> (COM,
# PROPVARIANT), so the project's WIN32_LEAN_AND_MEAN is undone for it; code that
# includes the engine's headers needs the same (SEVENZIP_HEADER_OPTIONS).
set(SEVENZIP_HEADER_OPTIONS -UWIN32_LEAN_AND_MEAN)
set(SEVENZIP_COMPILE_OPTIONS -O2 -w ${SEVENZIP_HEADER_OPTIONS})
set(SEVENZIP_COMPILE_DEFINITIONS NDEBUG _REENTRANT _FILE_OFFSET_BITS=64 _LARGEFILE_SOURCE)

function(_sevenzip_sources out)
  set(files)
  foreach(f ${ARGN})
    list(APPEND files ${SEVENZIP_SRC}/${f})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------
# The engine. 7-Zip's zip handler does not build extract-only, so the handlers keep
# their update side (and the encoders it names); the installer only ever reads.
_sevenzip_sources(_engine_sources
  # C: checksums, allocators, filters, LZMA/LZMA2/PPMd/Xz/Zstd decoders, threads
  C/7zCrc.c C/7zCrcOpt.c C/7zStream.c C/Aes.c C/AesOpt.c C/Alloc.c C/Bcj2.c C/Bra.c
  C/Bra86.c C/BraIA64.c C/CpuArch.c C/Delta.c C/Lzma2Dec.c C/Lzma2DecMt.c C/LzmaDec.c
  C/MtDec.c C/Ppmd7.c C/Ppmd7Dec.c C/Ppmd8.c C/Ppmd8Dec.c C/Sha1.c C/Sha1Opt.c
  C/Sha256.c C/Sha256Opt.c C/SwapBytes.c C/Threads.c C/Xxh64.c C/Xz.c C/XzCrc64.c
  C/XzCrc64Opt.c C/XzDec.c C/XzIn.c C/ZstdDec.c
  # common C++ helpers
  CPP/Common/CRC.cpp CPP/Common/CrcReg.cpp CPP/Common/IntToString.cpp
  CPP/Common/MyString.cpp CPP/Common/MyVector.cpp CPP/Common/NewHandler.cpp
  CPP/Common/Sha1Prepare.cpp CPP/Common/Sha256Prepare.cpp CPP/Common/StringConvert.cpp
  CPP/Common/StringToInt.cpp CPP/Common/UTFConvert.cpp CPP/Common/Wildcard.cpp
  CPP/Common/XzCrc64Init.cpp
  CPP/Windows/PropVariant.cpp CPP/Windows/PropVariantConv.cpp
  CPP/Windows/PropVariantUtils.cpp CPP/Windows/Synchronization.cpp CPP/Windows/System.cpp
  CPP/Windows/TimeUtils.cpp
  # streams, coder plumbing
  CPP/7zip/Common/CreateCoder.cpp CPP/7zip/Common/CWrappers.cpp
  CPP/7zip/Common/FilterCoder.cpp CPP/7zip/Common/InBuffer.cpp
  CPP/7zip/Common/LimitedStreams.cpp CPP/7zip/Common/MethodId.cpp
  CPP/7zip/Common/MethodProps.cpp CPP/7zip/Common/OutBuffer.cpp
  CPP/7zip/Common/ProgressUtils.cpp CPP/7zip/Common/PropId.cpp
  CPP/7zip/Common/StreamBinder.cpp CPP/7zip/Common/StreamObjects.cpp
  CPP/7zip/Common/StreamUtils.cpp CPP/7zip/Common/VirtThread.cpp
  # handler registry and CreateObject
  CPP/7zip/Archive/ArchiveExports.cpp CPP/7zip/Archive/DllExports2.cpp
  CPP/7zip/Compress/CodecExports.cpp
  CPP/7zip/Archive/Common/CoderMixer2.cpp CPP/7zip/Archive/Common/HandlerOut.cpp
  CPP/7zip/Archive/Common/ItemNameUtils.cpp CPP/7zip/Archive/Common/OutStreamWithCRC.cpp
  CPP/7zip/Archive/Common/ParseProperties.cpp
  # handlers: 7z, cab, lzma + lzma86, zip
  CPP/7zip/Archive/7z/7zCompressionMode.cpp CPP/7zip/Archive/7z/7zDecode.cpp
  CPP/7zip/Archive/7z/7zExtract.cpp CPP/7zip/Archive/7z/7zHandler.cpp
  CPP/7zip/Archive/7z/7zHeader.cpp CPP/7zip/Archive/7z/7zIn.cpp
  CPP/7zip/Archive/7z/7zProperties.cpp CPP/7zip/Archive/7z/7zRegister.cpp
  CPP/7zip/Archive/Cab/CabBlockInStream.cpp CPP/7zip/Archive/Cab/CabHandler.cpp
  CPP/7zip/Archive/Cab/CabHeader.cpp CPP/7zip/Archive/Cab/CabIn.cpp
  CPP/7zip/Archive/Cab/CabRegister.cpp
  CPP/7zip/Archive/LzmaHandler.cpp
  CPP/7zip/Archive/Zip/ZipHandler.cpp CPP/7zip/Archive/Zip/ZipIn.cpp
  CPP/7zip/Archive/Zip/ZipItem.cpp CPP/7zip/Archive/Zip/ZipRegister.cpp
  # codecs
  CPP/7zip/Compress/Bcj2Coder.cpp CPP/7zip/Compress/Bcj2Register.cpp
  CPP/7zip/Compress/BcjCoder.cpp CPP/7zip/Compress/BcjRegister.cpp
  CPP/7zip/Compress/BranchMisc.cpp CPP/7zip/Compress/BranchRegister.cpp
  CPP/7zip/Compress/ByteSwap.cpp CPP/7zip/Compress/CopyCoder.cpp
  CPP/7zip/Compress/CopyRegister.cpp CPP/7zip/Compress/DeltaFilter.cpp
  CPP/7zip/Compress/Lzma2Decoder.cpp CPP/7zip/Compress/Lzma2Register.cpp
  CPP/7zip/Compress/LzmaDecoder.cpp CPP/7zip/Compress/LzmaRegister.cpp
  CPP/7zip/Compress/DeflateDecoder.cpp CPP/7zip/Compress/DeflateRegister.cpp
  CPP/7zip/Compress/Deflate64Register.cpp CPP/7zip/Compress/BZip2Crc.cpp
  CPP/7zip/Compress/BZip2Decoder.cpp CPP/7zip/Compress/BZip2Register.cpp
  CPP/7zip/Compress/ImplodeDecoder.cpp CPP/7zip/Compress/LzfseDecoder.cpp
  CPP/7zip/Compress/LzOutWindow.cpp CPP/7zip/Compress/LzxDecoder.cpp
  CPP/7zip/Compress/PpmdDecoder.cpp CPP/7zip/Compress/PpmdRegister.cpp
  CPP/7zip/Compress/PpmdZip.cpp CPP/7zip/Compress/QuantumDecoder.cpp
  CPP/7zip/Compress/ShrinkDecoder.cpp CPP/7zip/Compress/XzDecoder.cpp
  CPP/7zip/Compress/ZstdDecoder.cpp
  # crypto: 7zAES, AES256CBC and zip's ciphers
  CPP/7zip/Crypto/7zAes.cpp CPP/7zip/Crypto/7zAesRegister.cpp CPP/7zip/Crypto/MyAes.cpp
  CPP/7zip/Crypto/MyAesReg.cpp CPP/7zip/Crypto/HmacSha1.cpp
  CPP/7zip/Crypto/Pbkdf2HmacSha1.cpp CPP/7zip/Crypto/WzAes.cpp
  CPP/7zip/Crypto/ZipCrypto.cpp CPP/7zip/Crypto/ZipStrong.cpp CPP/7zip/Crypto/RandGen.cpp
  # the handlers' update side and its encoders
  C/Bcj2Enc.c C/BwtSort.c C/HuffEnc.c C/LzFind.c C/LzFindMt.c C/LzFindOpt.c C/Lzma2Enc.c
  C/LzmaEnc.c C/MtCoder.c C/Ppmd7Enc.c C/Ppmd8Enc.c C/Sort.c C/XzEnc.c
  CPP/Common/LzFindPrepare.cpp
  CPP/7zip/Common/InOutTempBuffer.cpp CPP/7zip/Common/MemBlocks.cpp
  CPP/7zip/Common/OutMemStream.cpp CPP/7zip/Common/ProgressMt.cpp
  CPP/7zip/Common/UniqBlocks.cpp CPP/7zip/Common/OffsetStream.cpp
  CPP/Windows/FileDir.cpp CPP/Windows/FileFind.cpp CPP/Windows/FileIO.cpp
  CPP/Windows/FileName.cpp
  CPP/7zip/Archive/Common/DummyOutStream.cpp CPP/7zip/Archive/Common/InStreamWithCRC.cpp
  CPP/7zip/Archive/7z/7zEncode.cpp CPP/7zip/Archive/7z/7zFolderInStream.cpp
  CPP/7zip/Archive/7z/7zHandlerOut.cpp CPP/7zip/Archive/7z/7zOut.cpp
  CPP/7zip/Archive/7z/7zSpecStream.cpp CPP/7zip/Archive/7z/7zUpdate.cpp
  CPP/7zip/Archive/Zip/ZipAddCommon.cpp CPP/7zip/Archive/Zip/ZipHandlerOut.cpp
  CPP/7zip/Archive/Zip/ZipOut.cpp CPP/7zip/Archive/Zip/ZipUpdate.cpp
  CPP/7zip/Compress/BitlDecoder.cpp CPP/7zip/Compress/BZip2Encoder.cpp
  CPP/7zip/Compress/DeflateEncoder.cpp CPP/7zip/Compress/Lzma2Encoder.cpp
  CPP/7zip/Compress/LzmaEncoder.cpp CPP/7zip/Compress/PpmdEncoder.cpp
  CPP/7zip/Compress/XzEncoder.cpp
)
# The multithreaded block decoder (C/MtDec.c), with one condition added. A worker whose
# reading of a block ends after an earlier block's data error has interrupted the
# decoding skips that block's preparation, yet went on to decode it with a decoder that
# had no probability tables: a null write in a worker thread, now and then, on damaged
# multi-block LZMA2 data. The interrupted block is not decoded; it is then handled as a
# block interrupted earlier in its reading. The shared source stays untouched; the
# engine compiles a patched copy from the build tree.
set(_mtdec_patched ${CMAKE_BINARY_DIR}/sevenzip-patched/MtDec.c)
file(READ ${SEVENZIP_SRC}/C/MtDec.c _mtdec_text)
set(_mtdec_code_condition "if (res == SZ_OK && needCode && codeRes == SZ_OK)")
string(FIND "${_mtdec_text}" "${_mtdec_code_condition}" _mtdec_at)
if(_mtdec_at EQUAL -1)
  message(FATAL_ERROR "7-Zip's C/MtDec.c has changed: check its block-decoding condition")
endif()
string(REPLACE "${_mtdec_code_condition}"
  "if (res == SZ_OK && needCode && !wasInterrupted && codeRes == SZ_OK)"
  _mtdec_text "${_mtdec_text}")
set(_mtdec_old "")
if(EXISTS ${_mtdec_patched})
  file(READ ${_mtdec_patched} _mtdec_old)
endif()
if(NOT _mtdec_old STREQUAL _mtdec_text)  # rewritten only when it changes: no needless rebuild
  file(WRITE ${_mtdec_patched} "${_mtdec_text}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SEVENZIP_SRC}/C/MtDec.c)
list(REMOVE_ITEM _engine_sources ${SEVENZIP_SRC}/C/MtDec.c)
list(APPEND _engine_sources ${_mtdec_patched})
set_source_files_properties(${_mtdec_patched} PROPERTIES INCLUDE_DIRECTORIES ${SEVENZIP_SRC}/C)

add_library(sevenzip_engine OBJECT ${_engine_sources})
target_include_directories(sevenzip_engine SYSTEM PUBLIC ${SEVENZIP_SRC})
target_compile_definitions(sevenzip_engine PRIVATE ${SEVENZIP_COMPILE_DEFINITIONS})
target_compile_options(sevenzip_engine PRIVATE ${SEVENZIP_COMPILE_OPTIONS})
target_link_libraries(sevenzip_engine INTERFACE oleaut32 ole32 uuid)

# ---------------------------------------------------------------------------------------
# 7zr.exe: 7-Zip's reduced console program (7z, lzma, xz), Bundles/Alone7z.
_sevenzip_sources(_7zr_sources
  C/7zCrc.c C/7zCrcOpt.c C/7zStream.c C/Aes.c C/AesOpt.c C/Alloc.c C/Bcj2.c C/Bcj2Enc.c
  C/Bra.c C/Bra86.c C/BraIA64.c C/CpuArch.c C/Delta.c C/DllSecur.c C/LzFind.c
  C/LzFindMt.c C/LzFindOpt.c C/Lzma2Dec.c C/Lzma2DecMt.c C/Lzma2Enc.c C/LzmaDec.c
  C/LzmaEnc.c C/MtCoder.c C/MtDec.c C/Sha256.c C/Sha256Opt.c C/SwapBytes.c C/Threads.c
  C/Xz.c C/XzCrc64.c C/XzCrc64Opt.c C/XzDec.c C/XzEnc.c C/XzIn.c
  CPP/7zip/Archive/7z/7zCompressionMode.cpp CPP/7zip/Archive/7z/7zDecode.cpp
  CPP/7zip/Archive/7z/7zEncode.cpp CPP/7zip/Archive/7z/7zExtract.cpp
  CPP/7zip/Archive/7z/7zFolderInStream.cpp CPP/7zip/Archive/7z/7zHandler.cpp
  CPP/7zip/Archive/7z/7zHandlerOut.cpp CPP/7zip/Archive/7z/7zHeader.cpp
  CPP/7zip/Archive/7z/7zIn.cpp CPP/7zip/Archive/7z/7zOut.cpp
  CPP/7zip/Archive/7z/7zProperties.cpp CPP/7zip/Archive/7z/7zRegister.cpp
  CPP/7zip/Archive/7z/7zSpecStream.cpp CPP/7zip/Archive/7z/7zUpdate.cpp
  CPP/7zip/Archive/Common/CoderMixer2.cpp CPP/7zip/Archive/Common/DummyOutStream.cpp
  CPP/7zip/Archive/Common/HandlerOut.cpp CPP/7zip/Archive/Common/InStreamWithCRC.cpp
  CPP/7zip/Archive/Common/ItemNameUtils.cpp CPP/7zip/Archive/Common/MultiStream.cpp
  CPP/7zip/Archive/Common/OutStreamWithCRC.cpp CPP/7zip/Archive/Common/ParseProperties.cpp
  CPP/7zip/Archive/LzmaHandler.cpp CPP/7zip/Archive/SplitHandler.cpp
  CPP/7zip/Archive/XzHandler.cpp
  CPP/7zip/Common/CWrappers.cpp CPP/7zip/Common/CreateCoder.cpp
  CPP/7zip/Common/FilePathAutoRename.cpp CPP/7zip/Common/FileStreams.cpp
  CPP/7zip/Common/FilterCoder.cpp CPP/7zip/Common/InBuffer.cpp
  CPP/7zip/Common/InOutTempBuffer.cpp CPP/7zip/Common/LimitedStreams.cpp
  CPP/7zip/Common/MethodId.cpp CPP/7zip/Common/MethodProps.cpp
  CPP/7zip/Common/MultiOutStream.cpp CPP/7zip/Common/OffsetStream.cpp
  CPP/7zip/Common/OutBuffer.cpp CPP/7zip/Common/ProgressUtils.cpp
  CPP/7zip/Common/PropId.cpp CPP/7zip/Common/StreamBinder.cpp
  CPP/7zip/Common/StreamObjects.cpp CPP/7zip/Common/StreamUtils.cpp
  CPP/7zip/Common/UniqBlocks.cpp CPP/7zip/Common/VirtThread.cpp
  CPP/7zip/Compress/Bcj2Coder.cpp CPP/7zip/Compress/Bcj2Register.cpp
  CPP/7zip/Compress/BcjCoder.cpp CPP/7zip/Compress/BcjRegister.cpp
  CPP/7zip/Compress/BranchMisc.cpp CPP/7zip/Compress/BranchRegister.cpp
  CPP/7zip/Compress/ByteSwap.cpp CPP/7zip/Compress/CopyCoder.cpp
  CPP/7zip/Compress/CopyRegister.cpp CPP/7zip/Compress/DeltaFilter.cpp
  CPP/7zip/Compress/Lzma2Decoder.cpp CPP/7zip/Compress/Lzma2Encoder.cpp
  CPP/7zip/Compress/Lzma2Register.cpp CPP/7zip/Compress/LzmaDecoder.cpp
  CPP/7zip/Compress/LzmaEncoder.cpp CPP/7zip/Compress/LzmaRegister.cpp
  CPP/7zip/Compress/XzDecoder.cpp CPP/7zip/Compress/XzEncoder.cpp
  CPP/7zip/Crypto/7zAes.cpp CPP/7zip/Crypto/7zAesRegister.cpp CPP/7zip/Crypto/MyAes.cpp
  CPP/7zip/Crypto/MyAesReg.cpp CPP/7zip/Crypto/RandGen.cpp
  CPP/7zip/UI/Common/ArchiveCommandLine.cpp CPP/7zip/UI/Common/ArchiveExtractCallback.cpp
  CPP/7zip/UI/Common/ArchiveOpenCallback.cpp CPP/7zip/UI/Common/Bench.cpp
  CPP/7zip/UI/Common/DefaultName.cpp CPP/7zip/UI/Common/EnumDirItems.cpp
  CPP/7zip/UI/Common/Extract.cpp CPP/7zip/UI/Common/ExtractingFilePath.cpp
  CPP/7zip/UI/Common/HashCalc.cpp CPP/7zip/UI/Common/LoadCodecs.cpp
  CPP/7zip/UI/Common/OpenArchive.cpp CPP/7zip/UI/Common/PropIDUtils.cpp
  CPP/7zip/UI/Common/SetProperties.cpp CPP/7zip/UI/Common/SortUtils.cpp
  CPP/7zip/UI/Common/TempFiles.cpp CPP/7zip/UI/Common/Update.cpp
  CPP/7zip/UI/Common/UpdateAction.cpp CPP/7zip/UI/Common/UpdateCallback.cpp
  CPP/7zip/UI/Common/UpdatePair.cpp CPP/7zip/UI/Common/UpdateProduce.cpp
  CPP/7zip/UI/Console/BenchCon.cpp CPP/7zip/UI/Console/ConsoleClose.cpp
  CPP/7zip/UI/Console/ExtractCallbackConsole.cpp CPP/7zip/UI/Console/HashCon.cpp
  CPP/7zip/UI/Console/List.cpp CPP/7zip/UI/Console/Main.cpp CPP/7zip/UI/Console/MainAr.cpp
  CPP/7zip/UI/Console/OpenCallbackConsole.cpp CPP/7zip/UI/Console/PercentPrinter.cpp
  CPP/7zip/UI/Console/UpdateCallbackConsole.cpp CPP/7zip/UI/Console/UserInputUtils.cpp
  CPP/Common/CRC.cpp CPP/Common/CommandLineParser.cpp CPP/Common/CrcReg.cpp
  CPP/Common/DynLimBuf.cpp CPP/Common/IntToString.cpp CPP/Common/ListFileUtils.cpp
  CPP/Common/LzFindPrepare.cpp CPP/Common/MyString.cpp CPP/Common/MyVector.cpp
  CPP/Common/NewHandler.cpp CPP/Common/Sha256Prepare.cpp CPP/Common/Sha256Reg.cpp
  CPP/Common/StdInStream.cpp CPP/Common/StdOutStream.cpp CPP/Common/StringConvert.cpp
  CPP/Common/StringToInt.cpp CPP/Common/UTFConvert.cpp CPP/Common/Wildcard.cpp
  CPP/Common/XzCrc64Init.cpp CPP/Common/XzCrc64Reg.cpp
  CPP/Windows/DLL.cpp CPP/Windows/ErrorMsg.cpp CPP/Windows/FileDir.cpp
  CPP/Windows/FileFind.cpp CPP/Windows/FileIO.cpp CPP/Windows/FileLink.cpp
  CPP/Windows/FileName.cpp CPP/Windows/FileSystem.cpp CPP/Windows/MemoryLock.cpp
  CPP/Windows/PropVariant.cpp CPP/Windows/PropVariantConv.cpp CPP/Windows/Registry.cpp
  CPP/Windows/System.cpp CPP/Windows/SystemInfo.cpp CPP/Windows/TimeUtils.cpp
)
add_executable(sevenzip_7zr ${_7zr_sources})
set_target_properties(sevenzip_7zr PROPERTIES OUTPUT_NAME 7zr)
target_compile_definitions(sevenzip_7zr PRIVATE ${SEVENZIP_COMPILE_DEFINITIONS}
  Z7_PROG_VARIANT_R Z7_DEVICE_FILE)
target_compile_options(sevenzip_7zr PRIVATE ${SEVENZIP_COMPILE_OPTIONS})
target_link_libraries(sevenzip_7zr PRIVATE oleaut32 ole32 uuid advapi32 user32 shell32)
