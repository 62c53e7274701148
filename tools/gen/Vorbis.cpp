// Mono float samples at 44.1 kHz -> an Ogg Vorbis file, the same bytes every build.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

#include "Gen.h"

namespace gen {

namespace {
constexpr int kVorbisRate = 44100;
}  // namespace

// Runs libvorbis in its fixed order: settings, title tag, header packets, samples in chunks, end
// mark, last page. Finished pages pile up in memory in `out`, so nothing touches the disk here.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& s, float quality, const char* title) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kVorbisRate, quality) != 0)
        throw GenError("vorbis: encoder set-up refused");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5747);  // a fixed serial: the same file every build

    std::vector<uint8_t> out;
    auto put = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // Flushing forces the three header packets out now, so the first audio packet starts on a
    // fresh page, as Ogg Vorbis requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);

    auto drain = [&] {
        ogg_packet op;
        // The encoder holds samples back until a whole block is ready, so one chunk may yield no
        // block or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) put(og);
            }
        }
    };
    const size_t chunk = 4096;
    for (size_t i = 0; i < s.size(); i += chunk) {
        // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
        size_t n = std::min(chunk, s.size() - i);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::memcpy(buf[0], s.data() + i, n * sizeof(float));
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Zero samples marks the end of the stream; the drain after it collects the blocks still held
    // back.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) put(og);

    // Tear-down mirrors set-up: the block and the analysis state refer to `vi`, so it is cleared
    // last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace gen
