/*
 * Builds a short sample movie in memory and hands the finished bytes on to be stored. Run opens a
 * video encoder and, when sound is wanted, an audio encoder, ties both to an ASF muxer and feeds
 * them picture by picture. Encoder owns the FFmpeg objects, so a failing step can simply return.
 * Packets leave the encoders through Drain, and the muxer's bytes land in MemoryOut through
 * callbacks. The header has to precede the first packet, and both encoders must be flushed before
 * the trailer.
 */
#include "tools/moviegen/MovieGen.h"

#include "tools/outfile/OutFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace MovieGen {

const uint32_t kBarColours[8] = {0xC82828, 0x28C828, 0x2828C8, 0xC8C828, 0x28C8C8, 0xC828C8, 0xDCDCDC, 0x141414};

std::vector<uint8_t> MakeFrame(const Params& p, int n) {
  std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * p.height * 3);
  // At the default height of 180 the counter strip is 180 / 8 = 22 rows, starting at row 158, and
  // a box is 180 / 12 = 15 pixels wide.
  const int counterTop = p.height - p.height / 8;
  const int box = std::max(2, p.height / 12);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // At width 320 a bar is 40 pixels wide: x = 100 gives 800 / 320 = 2, the third colour.
      uint32_t c = kBarColours[std::min(7, x * 8 / p.width)];
      if (y >= counterTop) {
        c = 0x808080;
        // A slot is two boxes wide, which leaves a gap after each box. Bit 0 is leftmost, so frame
        // 5 lights slots 0 and 2. Five bits repeat after 32 frames: frame 32 looks like frame 0.
        const int slot = x / (box * 2);
        const int inX = x % (box * 2);
        if (slot < 5 && inX < box && y < counterTop + box) c = (n >> slot) & 1 ? 0xFFFFFF : 0x000000;
      }
      uint8_t* px = &rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      px[0] = static_cast<uint8_t>(c >> 16);
      px[1] = static_cast<uint8_t>(c >> 8);
      px[2] = static_cast<uint8_t>(c);
    }
  }
  return rgb;
}

namespace {

// A seekable output in memory, so that the muxer writes a complete header.
struct MemoryOut {
  std::vector<uint8_t> bytes;
  int64_t position = 0;
  static int Write(void* opaque, uint8_t* data, int size) {
    MemoryOut* m = static_cast<MemoryOut*>(opaque);
    // After a seek back the data overwrites bytes in place, and the buffer grows only when the
    // write ends past it: with 100 bytes held, 20 bytes at position 90 make it 110.
    const size_t end = static_cast<size_t>(m->position) + static_cast<size_t>(size);
    if (m->bytes.size() < end) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, data, static_cast<size_t>(size));
    m->position = static_cast<int64_t>(end);
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    MemoryOut* m = static_cast<MemoryOut*>(opaque);
    // A size query must answer without moving the position. The force bit is then cleared so that
    // whence compares equal to the plain SEEK_ values.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(m->bytes.size());
    whence &= ~AVSEEK_FORCE;
    int64_t target = offset;
    if (whence == SEEK_CUR) target = m->position + offset;
    if (whence == SEEK_END) target = static_cast<int64_t>(m->bytes.size()) + offset;
    if (target < 0) return AVERROR(EINVAL);
    m->position = target;
    return target;
  }
};

struct Encoder {
  AVFormatContext* oc = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vst = nullptr;
  AVStream* ast = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  MemoryOut out;

  ~Encoder() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The streams vst and ast belong to this context and go with it.
    if (oc) avformat_free_context(oc);
    if (io) {
      // FFmpeg may have replaced the I/O buffer since it was allocated, so it is freed through the
      // context, which does not free it itself.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Passes on the packets that are ready. EAGAIN means the encoder wants more input and EOF that a
  // flush is complete, so both count as success. The muxer may choose its own stream time base
  // when the header is written, hence the rescaling: tick 15 of 1/30 becomes 500 in a base of
  // 1/1000.
  bool Drain(AVCodecContext* ctx, AVStream* st) {
    for (;;) {
      const int r = avcodec_receive_packet(ctx, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      av_packet_rescale_ts(packet, ctx->time_base, st->time_base);
      packet->stream_index = st->index;
      if (av_interleaved_write_frame(oc, packet) < 0) return false;
    }
  }
};

bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

bool Run(Encoder& e, const Params& p, std::string* error) {
  if (p.width <= 0 || p.height <= 0 || p.frames <= 0 || p.fps <= 0) return Fail(error, "bad size");
  if (avformat_alloc_output_context2(&e.oc, nullptr, "asf", nullptr) < 0) return Fail(error, "no ASF muxer");
  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
  if (!vcodec) return Fail(error, "no WMV2 encoder");
  e.video = avcodec_alloc_context3(vcodec);
  e.video->width = p.width;
  e.video->height = p.height;
  e.video->pix_fmt = AV_PIX_FMT_YUV420P;
  e.video->time_base = AVRational{1, p.fps};
  e.video->framerate = AVRational{p.fps, 1};
  e.video->gop_size = 10;
  e.video->bit_rate = 2000000;
  e.video->flags |= AV_CODEC_FLAG_QSCALE;
  e.video->global_quality = FF_QP2LAMBDA * 2;
  // Such a container keeps codec headers apart from the packets; the encoder must know this before
  // it is opened.
  if (e.oc->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.video, vcodec, nullptr) < 0) return Fail(error, "cannot open the video encoder");
  e.vst = avformat_new_stream(e.oc, nullptr);
  if (!e.vst || avcodec_parameters_from_context(e.vst->codecpar, e.video) < 0) return Fail(error, "video stream");
  e.vst->time_base = e.video->time_base;

  if (p.audio) {
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!acodec) return Fail(error, "no WMA2 encoder");
    e.audio = avcodec_alloc_context3(acodec);
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->sample_rate = 44100;
    av_channel_layout_default(&e.audio->ch_layout, 1);
    e.audio->bit_rate = 64000;
    e.audio->time_base = AVRational{1, 44100};
    if (e.oc->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.audio, acodec, nullptr) < 0) return Fail(error, "cannot open the audio encoder");
    e.ast = avformat_new_stream(e.oc, nullptr);
    if (!e.ast || avcodec_parameters_from_context(e.ast->codecpar, e.audio) < 0) return Fail(error, "audio stream");
    e.ast->time_base = e.audio->time_base;
    // Changed after the encoder's parameters were copied and before the header is written, so only
    // the stream's claim differs; the tone and its timestamps keep using 44100.
    if (p.declaredAudioRate > 0) e.ast->codecpar->sample_rate = p.declaredAudioRate;
  }

  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(32768));
  e.io = avio_alloc_context(buffer, 32768, 1, &e.out, nullptr, &MemoryOut::Write, &MemoryOut::Seek);
  if (!e.io) return Fail(error, "no output");
  e.oc->pb = e.io;
  e.oc->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_write_header(e.oc, nullptr) < 0) return Fail(error, "cannot write the header");

  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  e.sws = sws_getContext(p.width, p.height, AV_PIX_FMT_RGB24, p.width, p.height, AV_PIX_FMT_YUV420P, SWS_POINT,
                         nullptr, nullptr, nullptr);
  if (!e.frame || !e.packet || !e.sws) return Fail(error, "out of memory");

  // The tone, frame by frame of the audio encoder, up to the clip's length.
  const int64_t totalSamples = e.audio ? static_cast<int64_t>(p.frames) * 44100 / p.fps : 0;
  int64_t audioDone = 0;
  for (int n = 0; n < p.frames; ++n) {
    // One AVFrame serves pictures and sound in turn. Unref drops the old buffers and resets the
    // fields, so format and size are set anew before each allocation.
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = p.width;
    e.frame->height = p.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return Fail(error, "out of memory");
    const std::vector<uint8_t> rgb = MakeFrame(p, n);
    const uint8_t* src[1] = {rgb.data()};
    const int srcStride[1] = {p.width * 3};
    sws_scale(e.sws, src, srcStride, 0, p.height, e.frame->data, e.frame->linesize);
    e.frame->pts = n;
    if (avcodec_send_frame(e.video, e.frame) < 0 || !e.Drain(e.video, e.vst)) return Fail(error, "video encoding");
    // Samples due by the end of picture n: 44100 samples over 30 pictures give 1470 for the first.
    // Whole audio frames are sent, so the sound may run a little past the target, and later
    // pictures then need fewer.
    const int64_t audioTarget = totalSamples * (n + 1) / p.frames;
    while (e.audio && audioDone < audioTarget) {
      av_frame_unref(e.frame);
      e.frame->format = e.audio->sample_fmt;
      e.frame->nb_samples = e.audio->frame_size > 0 ? e.audio->frame_size : 1024;
      e.frame->sample_rate = e.audio->sample_rate;
      av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
      if (av_frame_get_buffer(e.frame, 0) < 0) return Fail(error, "out of memory");
      float* samples = reinterpret_cast<float*>(e.frame->data[0]);
      for (int i = 0; i < e.frame->nb_samples; ++i) {
        // The phase comes from the sample's index in the whole clip, so the wave continues
        // unbroken from one audio frame to the next.
        samples[i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * p.toneHz * static_cast<double>(audioDone + i) /
                                                         e.audio->sample_rate));
      }
      e.frame->pts = audioDone;
      audioDone += e.frame->nb_samples;
      if (avcodec_send_frame(e.audio, e.frame) < 0 || !e.Drain(e.audio, e.ast)) return Fail(error, "audio encoding");
    }
  }
  // A null frame tells the encoder that input has ended; Drain then collects the packets it was
  // still holding.
  if (avcodec_send_frame(e.video, nullptr) < 0 || !e.Drain(e.video, e.vst)) return Fail(error, "video flush");
  if (e.audio && (avcodec_send_frame(e.audio, nullptr) < 0 || !e.Drain(e.audio, e.ast))) {
    return Fail(error, "audio flush");
  }
  if (av_write_trailer(e.oc) < 0) return Fail(error, "cannot write the trailer");
  // Pushes out what the I/O buffer still holds, because Encode reads the bytes straight
  // afterwards.
  avio_flush(e.io);
  return true;
}

}  // namespace

std::vector<uint8_t> Encode(const Params& params, std::string* error) {
  Encoder e;
  // A failed run may have left part of a movie in e.out; it is dropped, so an empty result means
  // failure.
  if (!Run(e, params, error)) return {};
  return e.out.bytes;
}

bool WriteFile(const std::string& path, const Params& params, std::string* error) {
  const std::vector<uint8_t> bytes = Encode(params, error);
  if (bytes.empty()) return false;
  // Encoded alike every time: the file is written only when the movie changes.
  return gwtools::WriteFileIfChanged(path, bytes.data(), bytes.size(), error);
}

}  // namespace MovieGen
