// The engine's multithreaded block decoder (the one under multi-block LZMA2): a block
// whose reading ends after an earlier block's data error has interrupted the decoding is
// never decoded. Its decoder was not prepared for it (no probability tables, no output
// buffer yet), so decoding it wrote through a null pointer in a worker thread; under a
// crash dialog the installer then never ended.
//
// Two blocks: block 1 fails to decode once block 2's reading has begun, and block 2's
// reading ends only after that failure has interrupted the decoding. This makes the race
// that the fuzz test met now and then happen every time.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

// MtDec.h forward-declares `struct CMtDec` and then names its struct CMtDec_ that way,
// which C allows and C++ does not: both names mean the struct CMtDec_ here.
#define CMtDec CMtDec_
extern "C" {
#include "C/Alloc.h"
#include "C/MtDec.h"
}
#undef CMtDec

namespace {

constexpr size_t kBlockSize = 32;

struct TwoBlocks {
  ISeqInStream stream;  // first: the engine passes &stream as the stream object
  Byte data[2 * kBlockSize];
  size_t read = 0;
  CMtDec_* decoder = nullptr;
  bool prepared[MTDEC_THREADS_MAX] = {};
  std::atomic<int> blocks_parsed{0};
  std::atomic<int> unprepared_decodes{0};
  std::atomic<bool> waited_out{false};
};

// Waits (5 s at most) until `done` holds; a wait that runs out is noted.
template <class Condition>
void WaitUntil(TwoBlocks* self, Condition done) {
  for (int waited = 0; !done(); ++waited) {
    if (waited == 5000) {
      self->waited_out = true;
      return;
    }
    Sleep(1);
  }
}

SRes ReadBlocks(ISeqInStreamPtr stream, void* buffer, size_t* size) {
  auto* self = reinterpret_cast<TwoBlocks*>(const_cast<ISeqInStream*>(stream));
  const size_t rest = sizeof self->data - self->read;
  if (*size > rest) *size = rest;
  std::memcpy(buffer, self->data + self->read, *size);
  self->read += *size;
  return SZ_OK;
}

void Parse(void* object, unsigned, CMtDecCallbackInfo* info) {
  auto* self = static_cast<TwoBlocks*>(object);
  if (self->blocks_parsed++ == 0) {
    info->srcSize = kBlockSize;  // block 1 ends here; block 2 follows
    info->state = MTDEC_PARSE_NEW;
    info->outPos = kBlockSize;
    return;
  }
  // Block 2: its reading ends only once block 1's failure has interrupted the decoding.
  WaitUntil(self, [self] { return *static_cast<volatile BoolInt*>(&self->decoder->needInterrupt) != 0; });
  info->state = MTDEC_PARSE_END;
  info->outPos = info->srcSize;
}

SRes PreCode(void* object, unsigned index) {
  static_cast<TwoBlocks*>(object)->prepared[index] = true;
  return SZ_OK;
}

SRes Code(void* object, unsigned index, const Byte*, size_t size, int, UInt64* in_position,
          UInt64* out_position, int* stop) {
  auto* self = static_cast<TwoBlocks*>(object);
  // Block 1 fails only once block 2's reading has begun (in another worker).
  if (index == 0) WaitUntil(self, [self] { return self->blocks_parsed.load() == 2; });
  if (!self->prepared[index]) ++self->unprepared_decodes;
  self->prepared[index] = false;
  *in_position = size;
  *out_position = 0;
  *stop = True;
  return SZ_ERROR_DATA;  // every block is damaged
}

SRes Write(void*, unsigned, BoolInt, const Byte*, size_t, BoolInt, BoolInt* need_continue,
           BoolInt* can_recode) {
  *need_continue = False;
  *can_recode = False;
  return SZ_OK;
}

}  // namespace

TEST(MultithreadedBlockDecoder, BlockReadAfterAnEarlierBlockFailedIsNotDecoded) {
  // Catches: the interrupted block decoded without its preparation (a null write in a
  // worker thread: the crash, and the hang behind the crash dialog, that the fuzz test
  // saw once in a few thousand multi-block archives).
  TwoBlocks blocks;
  blocks.stream.Read = ReadBlocks;
  std::memset(blocks.data, 0x5A, sizeof blocks.data);
  IMtDecCallback2 callbacks = {Parse, PreCode, Code, Write};

  CMtDec_ decoder;
  MtDec_Construct(&decoder);
  blocks.decoder = &decoder;
  decoder.inStream = &blocks.stream;
  decoder.alloc = &g_Alloc;
  decoder.progress = nullptr;
  decoder.numThreadsMax = 2;
  decoder.mtCallback = &callbacks;
  decoder.mtCallbackObject = &blocks;
  MtDec_Code(&decoder);
  MtDec_Destruct(&decoder);

  EXPECT_EQ(blocks.blocks_parsed.load(), 2);
  EXPECT_FALSE(blocks.waited_out.load()) << "the two blocks never overlapped as arranged";
  EXPECT_EQ(blocks.unprepared_decodes.load(), 0);
}
