// Writes the demo game's sounds as 16-bit mono WAV: a looping melody on a plucked string, the chime of a
// jade stone, and a plain tone for the media format pages. Everything is computed, nothing is sampled.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int rate = 22050;

using Samples = std::vector<double>;

// A plucked note: a few harmonics that fade, the higher ones faster, with a soft attack so nothing clicks.
void Pluck(Samples& out, double start, double frequency, double length, double loudness) {
    const auto first = std::size_t(start * rate);
    const auto count = std::size_t(length * rate);
    if (out.size() < first + count)
        out.resize(first + count);
    constexpr double harmonics[] = {1.0, 0.45, 0.22, 0.1};
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double attack = std::min(1.0, t / 0.006);
        const double release = std::min(1.0, (length - t) / 0.05);
        double value = 0;
        for (std::size_t h = 0; h < std::size(harmonics); ++h) {
            const double decay = std::exp(-t * (2.2 + 1.8 * double(h)));
            value += harmonics[h] * decay * std::sin(2 * std::numbers::pi * frequency * double(h + 1) * t);
        }
        out[first + i] += loudness * attack * release * value;
    }
}

// Eight bars on the pentatonic scale over a slow drone; it ends where it began, so it loops.
Samples Music() {
    const double scale[] = {220.0, 247.5, 275.0, 330.0, 366.7, 440.0, 495.0, 550.0};
    const int melody[] = {0, 2, 3, 5, 4, 3, 2, -1, 3, 5, 7, 5, 4, 2, 3, -1,
                          5, 4, 3, 2, 3, 2, 0, -1, 2, 3, 5, 3, 2, 1, 0, -1};
    constexpr double beat = 0.3;
    const double length = beat * double(std::size(melody));
    Samples out(std::size_t(length * rate), 0.0);
    for (std::size_t i = 0; i < std::size(melody); ++i)
        if (melody[i] >= 0)
            Pluck(out, double(i) * beat, scale[melody[i]], std::min(1.2, length - double(i) * beat), 0.28);
    for (double bar = 0; bar + 2.4 <= length; bar += 2.4)
        Pluck(out, bar, 110.0, 2.4, 0.22);
    out.resize(std::size_t(length * rate));
    return out;
}

// Two bright notes close together: a stone tapped against jade.
Samples Jade() {
    Samples out;
    Pluck(out, 0.0, 1320.0, 0.35, 0.35);
    Pluck(out, 0.06, 1980.0, 0.3, 0.3);
    return out;
}

// A steady tone that fades in and out: long enough for a page to be heard playing it.
Samples Tone() {
    constexpr double length = 2.0;
    Samples out(std::size_t(length * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double envelope = std::min({1.0, t / 0.05, (length - t) / 0.05});
        out[i] = 0.3 * envelope * std::sin(2 * std::numbers::pi * 440.0 * t);
    }
    return out;
}

void Put(std::ofstream& file, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        file.put(char((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const Samples& samples) {
    std::ofstream file(path, std::ios::binary);
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    Put(file, 36 + dataBytes, 4);
    file.write("WAVEfmt ", 8);
    Put(file, 16, 4);
    Put(file, 1, 2); // PCM
    Put(file, 1, 2); // mono
    Put(file, rate, 4);
    Put(file, rate * 2, 4);
    Put(file, 2, 2);
    Put(file, 16, 2);
    file.write("data", 4);
    Put(file, dataBytes, 4);
    for (double sample : samples) {
        const double clipped = std::max(-1.0, std::min(1.0, sample));
        Put(file, std::uint32_t(std::int16_t(std::lround(clipped * 32767))) & 0xffff, 2);
    }
    return bool(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tone_maker music|jade|tone OUTPUT.wav\n", stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    const Samples samples = kind == "music"  ? Music()
                            : kind == "jade" ? Jade()
                            : kind == "tone" ? Tone()
                                             : Samples{};
    if (samples.empty()) {
        std::fprintf(stderr, "tone_maker: unknown sound %s\n", argv[1]);
        return 2;
    }
    if (!WriteWav(argv[2], samples)) {
        std::fprintf(stderr, "tone_maker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
