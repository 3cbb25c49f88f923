#include "Platform/Movie/MovieGraph.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace PFMovie {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// The game's movies are ".wmv" files: the ASF container with Windows Media video and audio.
// Nothing else in the movie folder is opened, whatever its bytes claim to be.
const char kMovieFormat[] = "asf";
const char kMovieCodecs[] = "wmv1,wmv2,wmv3,wmav1,wmav2";
bool MovieCodec(AVCodecID id) {
  return id == AV_CODEC_ID_WMV1 || id == AV_CODEC_ID_WMV2 || id == AV_CODEC_ID_WMV3 || id == AV_CODEC_ID_WMAV1 ||
         id == AV_CODEC_ID_WMAV2;
}
// Movie sound below this rate is refused (telephone sound is 8 kHz): resampling a rate of a
// few hertz to 48 kHz multiplies every decoded frame into gigabytes.
constexpr int kMinAudioRate = 8000;
constexpr int kMaxAudioRate = 384000;
// One decoded frame converts to at most this many 48 kHz frames (one second); a frame
// that would give more is dropped before any buffer is sized for it.
constexpr int64_t kMaxAudioOutFrames = kAudioRate;
const char16_t kVideoPin[] = u"Video";
const char16_t kAudioPin[] = u"Audio";

bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The bytes of the movie: a file or a copy in memory, read through our own I/O context so
// that no protocol, device or other file can be named by a path or by the file itself.
struct Reader {
  FILE* file = nullptr;
  std::vector<uint8_t> memory;
  int64_t position = 0;

  ~Reader() {
    if (file) std::fclose(file);
  }
  int64_t Size() {
    if (!file) return static_cast<int64_t>(memory.size());
    const long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end;
  }
  static int Read(void* opaque, uint8_t* buffer, int size) {
    Reader* r = static_cast<Reader*>(opaque);
    if (size <= 0) return AVERROR_EOF;
    if (r->file) {
      const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), r->file);
      if (got == 0) return AVERROR_EOF;
      return static_cast<int>(got);
    }
    const int64_t left = static_cast<int64_t>(r->memory.size()) - r->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, r->memory.data() + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    Reader* r = static_cast<Reader*>(opaque);
    const int64_t size = r->Size();
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    int64_t target = offset;
    if (whence == SEEK_CUR) {
      target = (r->file ? std::ftell(r->file) : r->position) + offset;
    } else if (whence == SEEK_END) {
      target = size + offset;
    } else if (whence != SEEK_SET) {
      return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    if (r->file) {
      if (std::fseek(r->file, static_cast<long>(target), SEEK_SET) != 0) return AVERROR(EIO);
    } else {
      r->position = target;
    }
    return target;
  }
};

class Graph final : public FilterGraph {
 public:
  Graph(Clock* clock, bool threaded) : clock_(clock), threaded_(threaded) {}
  ~Graph() override {
    {
      std::lock_guard<std::mutex> lk(mu_);
      quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    CloseSource();
  }

  int32_t AddFilter(BaseRenderer* renderer, const char16_t* name) override {
    if (!renderer || !name) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (renderer_) return kErrUnexpected;
    renderer_ = renderer;
    rendererName_ = name;
    return kOk;
  }

  int32_t AddAudioRenderer(AudioRenderer* renderer) override {
    if (!renderer) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (audioRenderer_) return kErrUnexpected;
    audioRenderer_ = renderer;
    return kOk;
  }

  int32_t AddSourceFilter(const char* path, const char16_t* name) override {
    if (!path || !name) return kErrPointer;
    auto reader = std::make_unique<Reader>();
    reader->file = std::fopen(path, "rb");
    if (!reader->file) return kErrNotFound;
    return OpenSource(std::move(reader));
  }

  int32_t AddSourceMemory(const void* data, size_t size, const char16_t* name) override {
    if ((!data && size) || !name) return kErrPointer;
    auto reader = std::make_unique<Reader>();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    reader->memory.assign(bytes, bytes + size);
    return OpenSource(std::move(reader));
  }

  int32_t PinCount() const override { return static_cast<int32_t>(pins_.size()); }
  const char16_t* PinName(int32_t index) const override {
    if (index < 0 || index >= PinCount()) return nullptr;
    return pins_[static_cast<size_t>(index)];
  }

  int32_t Render(const char16_t* pinName) override {
    if (!pinName) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    if (SameName(pinName, kVideoPin) && videoIndex_ >= 0) return RenderVideo();
    if (SameName(pinName, kAudioPin) && audioIndex_ >= 0) return RenderAudio();
    return kErrNotFound;
  }

  int32_t Run() override {
    std::unique_lock<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    if (state_ == kStateRunning) return kOk;
    runBase_ = clock_->Now() - position_;
    state_ = kStateRunning;
    if (threaded_ && !thread_.joinable()) thread_ = std::thread([this] { StreamThread(); });
    lk.unlock();
    cv_.notify_all();
    return kOk;
  }

  int32_t Pause() override {
    std::lock_guard<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    if (state_ == kStateRunning) position_ = StreamTimeLocked();
    state_ = kStatePaused;
    return kOk;
  }

  int32_t Stop() override {
    std::lock_guard<std::mutex> lk(mu_);
    if (state_ == kStateRunning) position_ = StreamTimeLocked();
    state_ = kStateStopped;
    return kOk;
  }

  int32_t GetState(int32_t, int32_t* state) override {
    if (!state) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    *state = state_;
    return kOk;
  }

  int32_t GetDuration(int64_t* duration) override {
    if (!duration) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    *duration = duration_;
    return kOk;
  }

  int32_t GetCurrentPosition(int64_t* position) override {
    if (!position) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    *position = state_ == kStateRunning ? StreamTimeLocked() : position_;
    return kOk;
  }

  int32_t SetPositions(int64_t current, int64_t stop) override {
    std::unique_lock<std::mutex> lk(mu_);
    if (!fmt_) return kErrUnexpected;
    current = std::clamp<int64_t>(current, 0, duration_ > 0 ? duration_ : current);
    stopTime_ = stop > 0 && duration_ > 0 ? std::min(stop, duration_) : duration_;
    const int64_t target = av_rescale(current, AV_TIME_BASE, 10000000) +
                           (fmt_->start_time != AV_NOPTS_VALUE ? fmt_->start_time : 0);
    if (av_seek_frame(fmt_, -1, target, AVSEEK_FLAG_BACKWARD) < 0 && current == 0) {
      // Formats without an index go back to the first byte.
      avio_seek(fmt_->pb, 0, SEEK_SET);
      avformat_flush(fmt_);
    }
    if (vdec_) avcodec_flush_buffers(vdec_);
    if (adec_) avcodec_flush_buffers(adec_);
    demuxEnded_ = flushSent_ = decoderEnded_ = completeQueued_ = framePending_ = false;
    skipBefore_ = current;
    position_ = current;
    if (state_ == kStateRunning) runBase_ = clock_->Now() - current;
    lk.unlock();
    cv_.notify_all();
    return kOk;
  }

  int32_t GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t) override {
    if (!code || !param1 || !param2) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    if (events_.empty()) return kErrTimeout;
    *code = events_.front().code;
    *param1 = events_.front().param;
    *param2 = 0;
    events_.pop_front();
    return kOk;
  }

  int32_t FreeEventParams(int32_t, intptr_t, intptr_t) override { return kOk; }

  int32_t PutVolume(int32_t volume) override {
    if (volume < -10000 || volume > 0) return kErrInvalidArg;
    std::lock_guard<std::mutex> lk(mu_);
    volume_ = volume;
    return kOk;
  }
  int32_t GetVolume(int32_t* volume) override {
    if (!volume) return kErrPointer;
    std::lock_guard<std::mutex> lk(mu_);
    *volume = volume_;
    return kOk;
  }

  void Step() override {
    std::lock_guard<std::mutex> lk(mu_);
    if (state_ == kStateRunning && !Finished()) Pump(StreamTimeLocked());
  }

  int64_t DeliveredSamples() const override {
    std::lock_guard<std::mutex> lk(mu_);
    return delivered_;
  }
  int64_t PacketsRead() const override {
    std::lock_guard<std::mutex> lk(mu_);
    return packets_;
  }
  int64_t DeliveredAudioFrames() const override {
    std::lock_guard<std::mutex> lk(mu_);
    return audioDelivered_;
  }

 private:
  struct Event {
    int32_t code;
    intptr_t param;
  };

  int32_t OpenSource(std::unique_ptr<Reader> reader) {
    std::lock_guard<std::mutex> lk(mu_);
    if (fmt_) return kErrUnexpected;
    reader_ = std::move(reader);
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return Fail(kErrOutOfMemory);
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, reader_.get(), &Reader::Read, nullptr, &Reader::Seek);
    if (!io_) {
      av_free(buffer);
      return Fail(kErrOutOfMemory);
    }
    fmt_ = avformat_alloc_context();
    if (!fmt_) return Fail(kErrOutOfMemory);
    fmt_->pb = io_;
    fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt_->format_whitelist = av_strdup(kMovieFormat);
    fmt_->codec_whitelist = av_strdup(kMovieCodecs);
    if (!fmt_->format_whitelist || !fmt_->codec_whitelist) return Fail(kErrOutOfMemory);
    // A damaged file must not make the probe read or decode without end.
    fmt_->probesize = 1 << 20;
    fmt_->max_analyze_duration = 5 * AV_TIME_BASE;
    // No probing: the file is read as ASF or not at all.
    const AVInputFormat* asf = av_find_input_format(kMovieFormat);
    if (!asf) return Fail(kErrCannotRender);
    if (avformat_open_input(&fmt_, nullptr, asf, nullptr) < 0) {
      fmt_ = nullptr;  // freed by the failed open
      return Fail(kErrInvalidFile);
    }
    if (avformat_find_stream_info(fmt_, nullptr) < 0) return Fail(kErrInvalidFile);
    videoIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audioIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) videoIndex_ = -1;
    if (audioIndex_ < 0) audioIndex_ = -1;
    if (videoIndex_ < 0 && audioIndex_ < 0) return Fail(kErrInvalidFile);
    if (videoIndex_ >= 0) pins_.push_back(kVideoPin);
    if (audioIndex_ >= 0) pins_.push_back(kAudioPin);
    duration_ = fmt_->duration > 0 ? av_rescale(fmt_->duration, 10000000, AV_TIME_BASE) : 0;
    stopTime_ = duration_;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    scratch_ = av_frame_alloc();
    if (!packet_ || !frame_ || !scratch_) return Fail(kErrOutOfMemory);
    return kOk;
  }

  int32_t Fail(int32_t code) {
    CloseSource();
    return code;
  }

  void CloseSource() {
    if (sws_) sws_freeContext(sws_);
    sws_ = nullptr;
    swr_free(&swr_);
    avcodec_free_context(&vdec_);
    avcodec_free_context(&adec_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&scratch_);
    if (fmt_) avformat_close_input(&fmt_);
    fmt_ = nullptr;
    if (io_) {
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
    reader_.reset();
    pins_.clear();
    videoIndex_ = audioIndex_ = -1;
  }

  AVCodecContext* OpenDecoder(int index) {
    const AVCodecParameters* par = fmt_->streams[index]->codecpar;
    if (!MovieCodec(par->codec_id)) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    ctx->codec_whitelist = av_strdup(kMovieCodecs);
    if (!ctx->codec_whitelist) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    // The decoder works on our streaming thread only; it starts none of its own.
    ctx->thread_count = 1;
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    return ctx;
  }

  int32_t RenderVideo() {
    if (vdec_) return kOk;
    if (!renderer_) return kErrCannotRender;
    const AVCodecParameters* par = fmt_->streams[videoIndex_]->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxFrameEdge || par->height > kMaxFrameEdge) {
      return kErrTypeNotAccepted;
    }
    MediaType type;
    type.major = kMajorVideo;
    type.subtype = kSubRGB24;
    type.formatType = kFormatVideoInfo;
    type.width = par->width;
    type.height = par->height;
    type.bitCount = 24;
    int32_t r = renderer_->CheckMediaType(&type);
    if (r != kOk) return Succeeded(r) ? kErrTypeNotAccepted : r;
    vdec_ = OpenDecoder(videoIndex_);
    if (!vdec_) return kErrCannotRender;
    r = renderer_->SetMediaType(&type);
    if (!Succeeded(r)) {
      avcodec_free_context(&vdec_);
      return r;
    }
    type_ = type;
    width_ = par->width;
    height_ = par->height;
    pitch_ = (width_ * 3 + 3) & ~3;
    // swscale's vector code stores whole 8- and 16-byte words: on narrow frames it writes
    // past the end of each row, and of the last one (shown by valgrind on 2 to 14 pixel
    // wide movies; the library is not instrumented, so AddressSanitizer only saw the
    // heap's headers damaged later). Its rows get 64-byte aligned room and a spare row.
    convertPitch_ = ((width_ * 3 + 63) & ~63) + 64;
    upright_.assign(static_cast<size_t>(convertPitch_) * static_cast<size_t>(height_ + 1), 0);
    sample_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
    return kOk;
  }

  int32_t RenderAudio() {
    if (adec_) return kOk;
    adec_ = OpenDecoder(audioIndex_);
    if (!adec_) return kErrCannotRender;
    if (!audioRenderer_) return kOk;  // decoded and dropped
    const int in = adec_->ch_layout.nb_channels;
    if (in <= 0 || in > 8 || adec_->sample_rate < kMinAudioRate || adec_->sample_rate > kMaxAudioRate) {
      avcodec_free_context(&adec_);
      return kErrTypeNotAccepted;
    }
    outChannels_ = in >= 2 ? 2 : 1;
    // What the resampler is set up for: frames of any other shape are not converted.
    inChannels_ = in;
    inRate_ = adec_->sample_rate;
    inFormat_ = adec_->sample_fmt;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels_);
    const int r = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, kAudioRate, &adec_->ch_layout,
                                      adec_->sample_fmt, adec_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || !swr_ || swr_init(swr_) < 0) {
      swr_free(&swr_);
      avcodec_free_context(&adec_);
      return kErrCannotRender;
    }
    return kOk;
  }

  // One decoded audio frame to the renderer, at 48 kHz in float at the graph's volume.
  void DeliverAudio() {
    if (!swr_ || !audioRenderer_) return;
    const int64_t at = ToStreamTime(scratch_->best_effort_timestamp, audioIndex_);
    if (at >= 0 && at + av_rescale(scratch_->nb_samples, 10000000, std::max(1, scratch_->sample_rate)) <= skipBefore_) {
      return;  // before the position a seek went to
    }
    // A frame of another layout, rate or sample format than the resampler was set up for
    // is not converted (the resampler would read its planes as the set-up ones).
    if (scratch_->ch_layout.nb_channels != inChannels_ || scratch_->sample_rate != inRate_ ||
        scratch_->format != inFormat_ || scratch_->nb_samples <= 0) {
      return;
    }
    // What the frame and the resampler's held samples give at 48 kHz, in 64 bits, bounded
    // before the buffer is sized (the resampler's own count is an int).
    const int64_t held = swr_get_delay(swr_, kAudioRate);
    const int64_t need = (held > 0 ? held : 0) +
                         av_rescale_rnd(scratch_->nb_samples, kAudioRate, inRate_, AV_ROUND_UP) + 32;
    if (need > kMaxAudioOutFrames) return;
    const int room = swr_get_out_samples(swr_, scratch_->nb_samples);
    if (room <= 0 || room > 2 * kMaxAudioOutFrames) return;
    audioOut_.resize(static_cast<size_t>(room) * static_cast<size_t>(outChannels_));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(audioOut_.data())};
    const int got = swr_convert(swr_, out, room, const_cast<const uint8_t**>(scratch_->extended_data), scratch_->nb_samples);
    if (got <= 0) return;
    const float gain = volume_ <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume_ / 2000.0));
    if (gain != 1.0f) {
      for (size_t i = 0; i < static_cast<size_t>(got) * static_cast<size_t>(outChannels_); ++i) audioOut_[i] *= gain;
    }
    audioDelivered_ += got;
    audioRenderer_->DeliverAudio(audioOut_.data(), got, outChannels_);
  }

  // The stop position; a file that names no duration plays until its stream ends.
  int64_t EffectiveStop() const { return stopTime_ > 0 ? stopTime_ : INT64_MAX / 4; }

  int64_t StreamTimeLocked() const { return std::clamp<int64_t>(clock_->Now() - runBase_, 0, EffectiveStop()); }

  bool Finished() const { return completeQueued_ || failed_; }

  void QueueEvent(int32_t code, intptr_t param) { events_.push_back(Event{code, param}); }

  void FailPlayback(int error) {
    if (failed_) return;
    failed_ = true;
    framePending_ = false;
    QueueEvent(kEventErrorAbort, error);
  }

  int64_t ToStreamTime(int64_t pts, int index) const {
    const AVStream* st = fmt_->streams[index];
    if (pts == AV_NOPTS_VALUE) return -1;
    if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
    return std::max<int64_t>(0, av_rescale_q(pts, st->time_base, AVRational{1, 10000000}));
  }

  // Sends one packet to its decoder; audio frames are decoded and dropped.
  bool FeedPacket() {
    const int r = av_read_frame(fmt_, packet_);
    if (r < 0) {
      // The end of the file, or a file cut short: what was read plays to its end.
      demuxEnded_ = true;
      return true;
    }
    ++packets_;
    bool ok = true;
    if (packet_->size < 0 || packet_->size > kMaxPacketBytes) {
      FailPlayback(AVERROR_INVALIDDATA);
      ok = false;
    } else if (packet_->stream_index == videoIndex_ && vdec_) {
      const int s = avcodec_send_packet(vdec_, packet_);
      if (s < 0 && s != AVERROR(EAGAIN)) {
        FailPlayback(s);
        ok = false;
      }
    } else if (packet_->stream_index == audioIndex_ && adec_) {
      if (avcodec_send_packet(adec_, packet_) >= 0) {
        while (avcodec_receive_frame(adec_, scratch_) >= 0) {
          DeliverAudio();
          av_frame_unref(scratch_);
        }
      }
    }
    av_packet_unref(packet_);
    return ok;
  }

  // Decodes the next video frame into frame_; false at the end of the stream or on error.
  bool DecodeNextVideo() {
    if (!vdec_) {
      while (!demuxEnded_ && !failed_) FeedPacket();
      return false;
    }
    while (!failed_) {
      const int r = avcodec_receive_frame(vdec_, frame_);
      if (r == 0) {
        if (frame_->width != width_ || frame_->height != height_) {
          // A frame of another size than the type the renderer accepted.
          av_frame_unref(frame_);
          FailPlayback(AVERROR_INVALIDDATA);
          return false;
        }
        int64_t pts = ToStreamTime(frame_->best_effort_timestamp, videoIndex_);
        if (pts < 0) pts = lastStop_;
        const AVRational rate = av_guess_frame_rate(fmt_, fmt_->streams[videoIndex_], frame_);
        int64_t length = rate.num > 0 && rate.den > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;
        if (length <= 0) length = 10000000 / 30;
        framePts_ = pts;
        frameStop_ = pts + length;
        framePending_ = true;
        return true;
      }
      if (r == AVERROR_EOF) {
        decoderEnded_ = true;
        return false;
      }
      if (r != AVERROR(EAGAIN)) {
        FailPlayback(r);
        return false;
      }
      if (demuxEnded_) {
        if (flushSent_) {
          decoderEnded_ = true;
          return false;
        }
        flushSent_ = true;
        if (avcodec_send_packet(vdec_, nullptr) < 0) {
          decoderEnded_ = true;
          return false;
        }
        continue;
      }
      FeedPacket();
    }
    return false;
  }

  void Deliver() {
    framePending_ = false;
    if (framePts_ < skipBefore_ && frameStop_ <= skipBefore_) {
      av_frame_unref(frame_);
      return;
    }
    sws_ = sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_, height_,
                                AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws_) {
      av_frame_unref(frame_);
      FailPlayback(AVERROR(EINVAL));
      return;
    }
    uint8_t* dst[4] = {upright_.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {convertPitch_, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, dst, dstStride);
    av_frame_unref(frame_);
    // Bottom-up rows, as a DirectShow RGB24 sample has them.
    const size_t row = static_cast<size_t>(pitch_);
    const size_t from = static_cast<size_t>(convertPitch_);
    for (int y = 0; y < height_; ++y) {
      std::memcpy(sample_.data() + row * static_cast<size_t>(height_ - 1 - y), upright_.data() + from * y, row);
    }
    MediaSample sample;
    sample.data = sample_.data();
    sample.size = sample_.size();
    sample.start = framePts_;
    sample.stop = frameStop_;
    sample.type = &type_;
    lastStop_ = frameStop_;
    ++delivered_;
    if (renderer_) renderer_->DoRenderSample(&sample);
  }

  // Delivers every frame due at the stream time t; queues completion at the end.
  void Pump(int64_t t) {
    while (!failed_ && !completeQueued_) {
      if (!framePending_ && !decoderEnded_ && !DecodeNextVideo() && !failed_) {
        decoderEnded_ = true;
      }
      if (failed_) return;
      if (framePending_ && framePts_ >= EffectiveStop()) {
        // A frame after the stop position ends the stream.
        framePending_ = false;
        av_frame_unref(frame_);
        decoderEnded_ = true;
      }
      if (framePending_) {
        if (framePts_ > t) return;
        Deliver();
        continue;
      }
      // The end of the stream: completion once the last frame's time is over.
      const int64_t end = std::min(lastStop_, EffectiveStop());
      if (t >= end) {
        completeQueued_ = true;
        QueueEvent(kEventComplete, 0);
      }
      return;
    }
  }

  void StreamThread() {
    pthread_setname_np(pthread_self(), "MovieStream");
    std::unique_lock<std::mutex> lk(mu_);
    while (!quit_) {
      if (state_ != kStateRunning || Finished()) {
        cv_.wait(lk);
        continue;
      }
      const int64_t t = StreamTimeLocked();
      Pump(t);
      int64_t wait = 20 * 10000;
      if (framePending_ && framePts_ > t) wait = std::min<int64_t>(wait, framePts_ - t);
      cv_.wait_for(lk, std::chrono::microseconds(std::max<int64_t>(wait / 10, 1000)));
    }
  }

  Clock* clock_;
  const bool threaded_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  bool quit_ = false;

  BaseRenderer* renderer_ = nullptr;
  AudioRenderer* audioRenderer_ = nullptr;
  SwrContext* swr_ = nullptr;
  int outChannels_ = 0;
  int inChannels_ = 0;
  int inRate_ = 0;
  int inFormat_ = -1;
  std::vector<float> audioOut_;
  int64_t audioDelivered_ = 0;
  std::u16string rendererName_;
  std::unique_ptr<Reader> reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* vdec_ = nullptr;
  AVCodecContext* adec_ = nullptr;
  SwsContext* sws_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* scratch_ = nullptr;
  std::vector<const char16_t*> pins_;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  MediaType type_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
  int32_t convertPitch_ = 0;  // the rows swscale writes into upright_
  std::vector<uint8_t> upright_;
  std::vector<uint8_t> sample_;

  int32_t state_ = kStateStopped;
  int64_t runBase_ = 0;
  int64_t position_ = 0;
  int64_t duration_ = 0;
  int64_t stopTime_ = 0;
  int64_t skipBefore_ = 0;
  int64_t framePts_ = 0;
  int64_t frameStop_ = 0;
  int64_t lastStop_ = 0;
  bool framePending_ = false;
  bool demuxEnded_ = false;
  bool flushSent_ = false;
  bool decoderEnded_ = false;
  bool completeQueued_ = false;
  bool failed_ = false;
  int32_t volume_ = 0;
  int64_t delivered_ = 0;
  int64_t packets_ = 0;
  std::deque<Event> events_;
};

}  // namespace

std::unique_ptr<FilterGraph> FilterGraph::Create(Clock* clock, bool threaded) {
  if (!clock) return nullptr;
  // Damaged files are reported through the result codes and events, not FFmpeg's log.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  return std::make_unique<Graph>(clock, threaded);
}

}  // namespace PFMovie
