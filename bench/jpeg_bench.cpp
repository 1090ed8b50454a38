// Our JPEG decoder against libjpeg-turbo on the same pictures, both reading
// from memory. libjpeg runs with the slow-integer inverse DCT and without fancy
// upsampling, the nearest to what our decoder does. bench/ratios.sh runs each
// pair interleaved and prints the ratios.
#include <benchmark/benchmark.h>

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/JpegDecoder.h"

namespace {

// Both sides are multiples of 16, so a 4:2:0 picture divides into 64 x 48 whole 16 x 16 blocks
// with no partial ones at the edges.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// kPictureCount sizes the cache in Jpeg, so it must stay last.
enum Picture { kBaseline420, kBaseline444, kProgressive420, kGrey, kPictureCount };

// Gradients, hard edges and noise.
std::vector<uint8_t> SyntheticPicture(int channels) {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * channels);
    // A fixed seed gives the same pixels, and so the same files, on every run.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15. All channels of a
            // pixel share it.
            int noise = static_cast<int>(seed >> 27) - 16;
            // Alternate 48 x 32 tiles are inverted below, which makes the hard edges.
            bool edge = ((x / 48) + (y / 32)) % 2 == 0;
            for (int c = 0; c < channels; c++) {
                // One ramp across, one down and one diagonal that wraps at 256. At x = 512 the
                // first gives 512 * 255 / 1024 = 127, or 128 in an inverted tile, before noise.
                int v = c == 0 ? x * 255 / kWidth : c == 1 ? y * 255 / kHeight : (x + 2 * y) % 256;
                if (edge) v = 255 - v;
                v += noise;
                px[(static_cast<size_t>(y) * kWidth + x) * channels + c] =
                    static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    return px;
}

std::vector<uint8_t> Encode(Picture which) {
    int channels = which == kGrey ? 1 : 3;
    std::vector<uint8_t> pixels = SyntheticPicture(channels);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size the library allocates the output itself and leaves it to
    // the caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = channels;
    cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses defaults from in_color_space, so that must be set before; quality, sampling and
    // progression must come after or they would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (channels == 3) {
        // Only the first component's factors change. Chroma stays at 1 x 1, so 2 halves it both
        // ways (4:2:0) and 1 keeps it at full size (4:4:4).
        int factor = which == kBaseline444 ? 1 : 2;
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = factor;
    }
    if (which == kProgressive420) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(cinfo.next_scanline) * kWidth * channels];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress, and the memory outlives the
    // destroyed compressor.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Encodes each picture on first request and keeps it, so both decoders get identical bytes. The
// array never changes size, so returned references stay valid.
const std::vector<uint8_t>& Jpeg(Picture which) {
    static std::vector<uint8_t> files[kPictureCount];
    if (files[which].empty()) files[which] = Encode(which);
    return files[which];
}

// The caller passes row in so that its memory is reused between iterations. The sum of each line's
// first byte gives the benchmark a result that depends on the decoding.
size_t DecodeLibjpeg(const std::vector<uint8_t>& file, std::vector<uint8_t>& row) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after jpeg_read_header, which resets the decoding options to defaults, and before
    // jpeg_start_decompress, which fixes them.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
    size_t sum = 0;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        sum += row[0];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return sum;
}

// Returns 0 when the decoder can't start. A decoded picture sums higher: at x = 0 the first 32
// rows are inverted, so their first channel was drawn as 239 to 255.
size_t DecodeOurs(const std::vector<uint8_t>& file) {
    jpeg_decoder_memory_stream stream(file.data(), file.size());
    auto decoder = std::make_unique<JpegDecoder>(&stream);
    size_t sum = 0;
    if (decoder->GetErrorCode() != 0 || decoder->Begin() != 0) return 0;
    const uint8_t* line;
    int length;
    while (decoder->DecodeLine(&line, &length) == 0) sum += line[0];
    return sum;
}

template <typename Decode>
void DecodeEach(benchmark::State& state, Decode decode) {
    for (auto _ : state) benchmark::DoNotOptimize(decode());
    // Counts pixels rather than bytes, 786432 per iteration, so grey and colour rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_JpegLibjpeg(benchmark::State& state, Picture which) {
    // Fetched before the timed loop, so a first-time encode isn't measured.
    const std::vector<uint8_t>& file = Jpeg(which);
    std::vector<uint8_t> row;
    DecodeEach(state, [&] { return DecodeLibjpeg(file, row); });
}

void BM_JpegOurs(benchmark::State& state, Picture which) {
    const std::vector<uint8_t>& file = Jpeg(which);
    // A trial decode outside the timing, so that a decoder that fails at once isn't reported as a
    // fast one.
    if (DecodeOurs(file) == 0) {
        state.SkipWithError("our decoder failed");
        return;
    }
    DecodeEach(state, [&] { return DecodeOurs(file); });
}

}  // namespace

// The second argument becomes the name's suffix; keep it the same for both decoders so that the
// rows pair up.
BENCHMARK_CAPTURE(BM_JpegLibjpeg, baseline_420, kBaseline420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegLibjpeg, baseline_444, kBaseline444)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegLibjpeg, progressive_420, kProgressive420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegLibjpeg, grey, kGrey)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegOurs, baseline_420, kBaseline420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegOurs, baseline_444, kBaseline444)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegOurs, progressive_420, kProgressive420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegOurs, grey, kGrey)->Unit(benchmark::kMillisecond);
