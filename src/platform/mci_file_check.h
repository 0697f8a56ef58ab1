// What the audio device checks of a file before GStreamer reads it. Only a
// regular file is opened: reading a FIFO or a device can block without end.
// A MIDI file must hold together, because GStreamer's MIDI parser trusts the
// lengths of its chunks: one that reaches past the end makes it read wild
// memory, crash or spin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace htonal {

// 0 when the file may be played, else the MCI code to answer the open with:
// kMciErrFileNotFound for a missing file or a folder, kMciErrInvalidFile for
// anything else that is not a regular file, and for a MIDI file (by its first
// bytes, also behind an ID3 tag, or by its extension) that fails MidiChunksFit.
uint32_t CheckSongFile(const std::string& diskPath);

// True when the bytes are a Standard MIDI File, bare or wrapped in RIFF RMID,
// whose header chunk "MThd" holds at least 6 bytes and a time base, whose every
// chunk lies within the bytes, and which has at least one "MTrk" track.
bool MidiChunksFit(std::string_view bytes);

}  // namespace htonal
