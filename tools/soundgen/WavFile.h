#pragma once

#include "tools/soundgen/SampleBuffer.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace soundgen {

// Reading and writing 16-bit PCM WAV files.
class WavFile {
public:
    struct Data {
        int sampleRate = 0;
        int channels = 0;
        int bitsPerSample = 0;
        std::vector<std::int16_t> samples; // interleaved when there is more than one channel
    };

    // Writes a mono 16-bit file, rounding and clamping each sample to the 16-bit range.
    // The file is replaced only once it is written whole.
    static bool write(const QString& path, const SampleBuffer& buffer, QString* error = nullptr);

    // The RIFF/WAVE bytes of a mono 16-bit file.
    static QByteArray encode(const SampleBuffer& buffer);

    // Reads an uncompressed PCM file with 16-bit samples; unknown chunks are skipped.
    // Empty when the bytes are not such a file (a wrong tag, a missing chunk, a chunk that runs
    // past the end, another encoding or sample width).
    static std::optional<Data> decode(const QByteArray& bytes);
    static std::optional<Data> read(const QString& path);
};

} // namespace soundgen
