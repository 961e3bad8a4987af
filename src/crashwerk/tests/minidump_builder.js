// Builds small minidump files of a 32-bit process for the analyser tests: a module list, a
// memory list, an exception stream with an x86 context (only Ebp and Esp matter), laid out
// as the published minidump format lays them out.
'use strict';

const MODULE_LIST = 4;
const MEMORY_LIST = 5;
const EXCEPTION = 6;
const CONTEXT_BYTES = 716;
const CONTEXT_EBP = 0xB4;
const CONTEXT_ESP = 0xC4;

class MinidumpBuilder {
  constructor() {
    this.modules = [];
    this.ranges = [];
    this.exceptionInfo = null;
  }

  module(base, size, path) {
    this.modules.push({ base: BigInt(base), size, path });
    return this;
  }

  // A memory range starting at `start` holding `data` (a Buffer).
  memory(start, data) {
    this.ranges.push({ start: BigInt(start), data, size: data.length });
    return this;
  }

  // A range at `start` whose descriptor points at the bytes of range number `index`.
  alias(start, index) {
    this.ranges.push({ start: BigInt(start), alias: index, size: this.ranges[index].size });
    return this;
  }

  exception(code, address, { ebp = 0, esp = 0, thread = 1 } = {}) {
    this.exceptionInfo = { code, address: BigInt(address), ebp, esp, thread };
    return this;
  }

  // Options: omit: [stream types to leave out].
  build({ omit = [] } = {}) {
    const streams = [];
    if (this.modules.length && !omit.includes(MODULE_LIST)) streams.push(MODULE_LIST);
    if (this.ranges.length && !omit.includes(MEMORY_LIST)) streams.push(MEMORY_LIST);
    if (this.exceptionInfo && !omit.includes(EXCEPTION)) streams.push(EXCEPTION);
    const chunks = [];
    let offset = 32 + 12 * streams.length;
    const place = (buffer) => {
      const at = offset;
      chunks.push(buffer);
      offset += buffer.length;
      return at;
    };
    const directory = [];
    for (const type of streams) {
      if (type === MODULE_LIST) {
        const list = Buffer.alloc(4 + 108 * this.modules.length);
        const listAt = place(list);
        list.writeUInt32LE(this.modules.length, 0);
        const names = new Map();  // modules with the same path share its string
        this.modules.forEach((m, i) => {
          if (!names.has(m.path)) {
            const name = Buffer.from(m.path + '\0', 'utf16le');
            const text = Buffer.alloc(4 + name.length);
            text.writeUInt32LE(name.length - 2, 0);
            name.copy(text, 4);
            names.set(m.path, place(text));
          }
          const nameAt = names.get(m.path);
          list.writeBigUInt64LE(m.base, 4 + 108 * i);
          list.writeUInt32LE(m.size, 4 + 108 * i + 8);
          list.writeUInt32LE(nameAt, 4 + 108 * i + 20);
        });
        directory.push([type, list.length, listAt]);
      } else if (type === MEMORY_LIST) {
        const list = Buffer.alloc(4 + 16 * this.ranges.length);
        const listAt = place(list);
        list.writeUInt32LE(this.ranges.length, 0);
        const placedAt = [];
        this.ranges.forEach((r, i) => {
          const dataAt = r.alias === undefined ? place(r.data) : placedAt[r.alias];
          placedAt.push(dataAt);
          list.writeBigUInt64LE(r.start, 4 + 16 * i);
          list.writeUInt32LE(r.size, 4 + 16 * i + 8);
          list.writeUInt32LE(dataAt, 4 + 16 * i + 12);
        });
        directory.push([type, list.length, listAt]);
      } else {
        const e = this.exceptionInfo;
        const stream = Buffer.alloc(168);
        const streamAt = place(stream);
        const context = Buffer.alloc(CONTEXT_BYTES);
        context.writeUInt32LE(e.ebp >>> 0, CONTEXT_EBP);
        context.writeUInt32LE(e.esp >>> 0, CONTEXT_ESP);
        const contextAt = place(context);
        stream.writeUInt32LE(e.thread, 0);
        stream.writeUInt32LE(e.code >>> 0, 8);
        stream.writeBigUInt64LE(e.address, 24);
        stream.writeUInt32LE(CONTEXT_BYTES, 160);
        stream.writeUInt32LE(contextAt, 164);
        directory.push([type, 168, streamAt]);
      }
    }
    const head = Buffer.alloc(32 + 12 * streams.length);
    head.write('MDMP', 0, 'latin1');
    head.writeUInt32LE(0xA793, 4);
    head.writeUInt32LE(streams.length, 8);
    head.writeUInt32LE(32, 12);
    directory.forEach(([type, size, rva], i) => {
      head.writeUInt32LE(type, 32 + 12 * i);
      head.writeUInt32LE(size, 32 + 12 * i + 4);
      head.writeUInt32LE(rva, 32 + 12 * i + 8);
    });
    return Buffer.concat([head, ...chunks]);
  }
}

// A stack of `size` bytes at `start` whose 32-bit words are set from `words` (address → value).
function stack(start, size, words) {
  const data = Buffer.alloc(size);
  for (const [address, value] of Object.entries(words)) {
    data.writeUInt32LE(value >>> 0, Number(address) - start);
  }
  return data;
}

// The record hash of a text whose characters all lie in Latin-1 (as the tests' ANSI code
// page 1252 holds them): A-Z lowered, bytes taken as signed.
function hashText(text) {
  const lowered = text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  let h = 0;
  for (const b of Buffer.from(lowered, 'latin1')) {
    h = ((h << 4) + (b >= 128 ? b - 256 : b)) >>> 0;
    const g = (h & 0xF0000000) >>> 0;
    if (g !== 0) h = (h ^ g ^ (g >>> 24)) >>> 0;
  }
  return h;
}

const hex8 = (n) => (n >>> 0).toString(16).toUpperCase().padStart(8, '0');

// The identifier for an exception code and the three texts.
function identifier(code, s1, s2, s3) {
  const first = ((code >>> 0) % 255).toString(16).toUpperCase().padStart(2, '0');
  return `${first}-${hex8(hashText(s1))}-${hex8(hashText(s2))}-${hex8(hashText(s3))}`;
}

module.exports = { MinidumpBuilder, stack, hashText, identifier, hex8, MODULE_LIST, MEMORY_LIST, EXCEPTION };
