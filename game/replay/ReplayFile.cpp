/*
 * Turns a recorded run into a compact byte string and back, refusing bytes that break its rules.
 * encode and decode walk the same fields in the same order, and the put and get helpers pair up
 * likewise for numbers, arguments and actions. Tape frames and path samples are stored as
 * differences from the one before, so both sides carry a running value. load and save add the file
 * handling around the pair, and pathAt reads the decoded path at a given time.
 */
#include "game/replay/ReplayFile.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/content/Bytes.h"

namespace game {
namespace {

using engine::ByteReader;
using engine::ByteWriter;
using engine::InputAction;

// Works a byte at a time: the table, built on the first call, holds the result of eight shift
// steps for each byte value. The register starts as all ones and is inverted at the end, so empty
// input gives 0.
std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Pixel positions and key codes are whole numbers: they take a byte or two; other values keep
// their exact bits.
void putNumber(ByteWriter& w, float v) {
  // The lowest bit tells the two forms apart. Whole numbers are zigzagged and shifted once more: 3
  // becomes 6, then 12; -3 becomes 5, then 10. Other values keep their 32 bits above a 1, so 0.5
  // (0x3F000000) is stored as 0x7E000001. Negative zero takes the second form, since an integer
  // would lose its sign.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e6f && !(v == 0.0f && std::signbit(v))) {
    const auto n = static_cast<std::int64_t>(v);
    w.varint(((static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63)) << 1);
  } else {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    w.varint((static_cast<std::uint64_t>(bits) << 1) | 1);
  }
}

float getNumber(ByteReader& r) {
  std::uint64_t z = r.varint();
  if (z & 1) {
    // Only 32 bits can follow the marker; a larger number would lose its top bits in the cast
    // below.
    if ((z >> 1) > 0xFFFFFFFFull) {
      r.fail();
      return 0.0f;
    }
    auto bits = static_cast<std::uint32_t>(z >> 1);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  std::uint64_t zz = z >> 1;
  // Undoes the zigzag: 5 splits into 2 and a sign bit of 1, and 2 ^ -1 is -3.
  auto n = static_cast<std::int64_t>(zz >> 1) ^ -static_cast<std::int64_t>(zz & 1);
  if (n > 1'000'000 || n < -1'000'000) {
    r.fail();
    return 0.0f;
  }
  return static_cast<float>(n);
}

void putArg(ByteWriter& w, const engine::MessageArg& a) {
  // The variant's index is the tag in the file, so the order of MessageArg's alternatives is part
  // of the format and must agree with the cases in getArg. An empty argument is the tag alone.
  w.u8(static_cast<std::uint8_t>(a.index()));
  if (const float* f = std::get_if<float>(&a)) w.f32(*f);
  if (const int* i = std::get_if<int>(&a)) w.svarint(*i);
  if (const bool* b = std::get_if<bool>(&a)) w.u8(*b ? 1 : 0);
  if (const std::string* s = std::get_if<std::string>(&a)) w.text(*s);
}

bool getArg(ByteReader& r, engine::MessageArg& a) {
  switch (r.u8()) {
    case 0: a = std::monostate{}; return true;
    case 1: a = r.f32(); return true;
    case 2: a = static_cast<int>(r.svarint()); return true;
    case 3: a = r.u8() != 0; return true;
    case 4: a = r.text(ReplayFile::kMaxText); return true;
    default: return false;
  }
}

// Writes just the fields the kind uses, in the order getAction reads them; a new kind needs a case
// in both. A key shares one number with its state: code 65 pressed is 65 * 2 + 1 = 131.
void putAction(ByteWriter& w, const InputAction& a) {
  using K = InputAction::Kind;
  w.u8(static_cast<std::uint8_t>(a.kind));
  switch (a.kind) {
    case K::Key: w.varint(static_cast<std::uint64_t>(a.i) << 1 | (a.down ? 1 : 0)); break;
    case K::Axis: w.text(a.text); putNumber(w, a.x); break;
    case K::Accel: putNumber(w, a.x); putNumber(w, a.y); putNumber(w, a.z); break;
    case K::TouchBegin:
    case K::TouchMove: w.svarint(a.i); putNumber(w, a.x); putNumber(w, a.y); break;
    case K::TouchEnd: w.svarint(a.i); w.u8(a.down ? 1 : 0); break;
    case K::TakeTouches: break;
    case K::TakeTouch: w.svarint(a.i); break;
    case K::MousePosition: putNumber(w, a.x); putNumber(w, a.y); break;
    case K::MouseButton: w.svarint(a.i); w.u8(a.down ? 1 : 0); break;
    case K::ScreenSize: w.varint(static_cast<std::uint64_t>(a.i)); w.varint(static_cast<std::uint64_t>(a.j)); break;
    case K::Stick: w.text(a.text); putNumber(w, a.x); putNumber(w, a.y); break;
    case K::Press: w.text(a.text); w.text(a.component); w.text(a.call); putArg(w, a.arg); break;
  }
}

// The reader's checks keep every value in the range its writer could have produced, so that what
// a replay feeds the game is something a backend could have fed it.
bool getAction(ByteReader& r, InputAction& a, std::string& why) {
  using K = InputAction::Kind;
  std::uint8_t kind = r.u8();
  // Tested before the cast, so the switch below meets only known kinds.
  if (kind >= InputAction::kKinds) {
    why = "an input action of unknown kind " + std::to_string(kind);
    return false;
  }
  a = InputAction{};
  a.kind = static_cast<K>(kind);
  // A number out of range marks the reader as failed instead of returning false here; decode
  // notices at its next check of the reader.
  auto finger = [&] {
    std::int64_t f = r.svarint();
    if (f < -1'000'000 || f > 1'000'000) r.fail();
    return static_cast<int>(f);
  };
  switch (a.kind) {
    case K::Key: {
      std::uint64_t v = r.varint();
      a.i = static_cast<int>(v >> 1 & 0xFFFF);
      a.down = v & 1;
      // The test looks at the unmasked number, not at the 16 bits kept in a.i.
      if ((v >> 1) >= static_cast<std::uint64_t>(engine::kKeyCodeCount)) {
        why = "a key code out of range";
        return false;
      }
      break;
    }
    case K::Axis: a.text = r.text(256); a.x = getNumber(r); break;
    case K::Accel: a.x = getNumber(r); a.y = getNumber(r); a.z = getNumber(r); break;
    case K::TouchBegin:
    case K::TouchMove: a.i = finger(); a.x = getNumber(r); a.y = getNumber(r); break;
    case K::TouchEnd: a.i = finger(); a.down = r.u8() != 0; break;
    case K::TakeTouches: break;
    case K::TakeTouch: a.i = finger(); break;
    case K::MousePosition: a.x = getNumber(r); a.y = getNumber(r); break;
    case K::MouseButton: a.i = finger(); a.down = r.u8() != 0; break;
    case K::ScreenSize: {
      std::uint64_t w = r.varint(), h = r.varint();
      if (w > 100000 || h > 100000) {
        why = "a screen size out of range";
        return false;
      }
      a.i = static_cast<int>(w);
      a.j = static_cast<int>(h);
      break;
    }
    case K::Stick: a.text = r.text(256); a.x = getNumber(r); a.y = getNumber(r); break;
    case K::Press:
      a.text = r.text(ReplayFile::kMaxText);
      a.component = r.text(256);
      a.call = r.text(256);
      if (!getArg(r, a.arg)) {
        why = "a button press with an argument of unknown kind";
        return false;
      }
      break;
  }
  // Numbers stored as raw bits can hold NaN, infinity or huge values, which getNumber lets
  // through; this is where they are refused, for every kind of action at once.
  for (float v : {a.x, a.y, a.z})
    if (!std::isfinite(v) || std::fabs(v) > 1e7f) {
      why = "an input value that is not a finite number in range";
      return false;
    }
  return true;
}

constexpr float kPositionStep = 0.01f;      // m: the path's places in centimetres
// Rotation components lie between -1 and 1, so they become whole numbers from -32767 to 32767.
constexpr float kRotationStep = 1.0f / 32767.0f;

// Rounds to the nearest step: 1.237 m in steps of 0.01 becomes 124. The negated test also catches
// NaN, and whatever fails it becomes 0, because casting such a value to an integer would be
// undefined.
std::int64_t quantize(float v, float step) {
  double q = std::round(static_cast<double>(v) / step);
  if (!(q > -4e12 && q < 4e12)) return 0;
  return static_cast<std::int64_t>(q);
}

}  // namespace

std::uint32_t ReplayFile::checksum(std::string_view bytes) { return crc32(bytes); }

const char* outcomeName(RunOutcome o) {
  switch (o) {
    case RunOutcome::Won: return "won";
    case RunOutcome::Failed: return "failed";
    default: return "running";
  }
}

// Takes each number's bytes lowest first by shifting, so the sum does not depend on the machine's
// byte order. It compares exact bits: 0.0 and -0.0 fold differently. The result goes in again as
// the sum for the next frame, which makes the order of frames count.
std::uint64_t foldPath(std::uint64_t sum, const engine::Vector3& p, const engine::Quaternion& q) {
  for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) {
      sum ^= (bits >> (8 * i)) & 0xFF;
      sum *= 1099511628211ull;
    }
  }
  return sum;
}

// The order of the writes is the format. A change here needs the same change in decode, and a new
// kFormat so that files in the old layout are turned away by their number instead of being
// misread.
std::string ReplayFile::encode() const {
  ByteWriter w;
  w.raw(std::string_view(kMagic, sizeof kMagic));
  w.u8(kFormat);
  w.text(build);
  w.text(scene);
  w.varint(static_cast<std::uint64_t>(level));
  w.varint(static_cast<std::uint64_t>(plane));
  w.f32(frameLength);
  w.u32(seed);
  w.f64(clock.gameTime);
  w.f64(clock.fixedTime);
  w.f64(clock.realTime);
  w.f64(clock.fixedAccumulator);
  w.varint(static_cast<std::uint64_t>(clock.frameCount));
  w.varint(static_cast<std::uint64_t>(clock.fixedStepCount));
  w.f32(clock.fixedDeltaTime);
  w.f32(clock.maximumDeltaTime);
  w.f32(clock.timeScale);
  w.varint(prefs.size());
  for (const engine::Prefs::Entry& e : prefs) {
    w.text(e.key);
    w.u8(static_cast<std::uint8_t>(e.type));
    if (e.type == engine::Prefs::Type::Int) w.svarint(e.intValue);
    else if (e.type == engine::Prefs::Type::Float) w.f32(e.floatValue);
    else w.text(e.stringValue);
  }
  w.text(inputState);
  w.varint(frames);
  w.varint(tape.size());
  std::uint32_t lastFrame = 0;
  for (const engine::TapeEntry& e : tape) {
    // Frames must not decrease along the tape, as the difference is unsigned and would wrap.
    // Frames 10, 10 and 14 are stored as 10, 0 and 4.
    w.varint(e.frame - lastFrame);
    lastFrame = e.frame;
    putAction(w, e.action);
  }
  w.u8(static_cast<std::uint8_t>(outcome));
  w.f64(levelTime);
  w.u64(pathChecksum);
  w.varint(splits.size());
  for (float s : splits) w.f32(s);
  w.varint(path.size());
  std::int64_t last[7] = {};
  for (const PathSample& s : path) {
    const float v[7] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w};
    for (int i = 0; i < 7; ++i) {
      std::int64_t q = quantize(v[i], i < 3 ? kPositionStep : kRotationStep);
      // The difference is taken between rounded values, so rounding errors do not add up along the
      // path. Places at 1.00, 1.05 and 1.12 m are written as 100, 5 and 7.
      w.svarint(q - last[i]);
      last[i] = q;
    }
  }
  // Covers everything written so far, the magic and the format byte included.
  w.u32(crc32(w.bytes()));
  return w.bytes();
}

// Fills a local replay and moves it into out only after the last check, so a refused file leaves
// out as it was. The checks run from the outside in: magic, length, format, checksum, then each
// field before it is used.
bool ReplayFile::decode(std::string_view bytes, const std::string& name, ReplayFile& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = name + ": " + why;
    return false;
  };
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail("not an Airborne replay (it does not begin with \"ABREPLAY\")");
  // The least length is 8 bytes of magic, 1 of format and 4 of checksum; below 13 the subtractions
  // further down would wrap.
  if (bytes.size() < sizeof kMagic + 1 + 4) return fail("cut short: the file ends inside its header");
  const std::uint8_t format = static_cast<std::uint8_t>(bytes[sizeof kMagic]);
  // Judged before the checksum, so a file of another format is reported as that and not as
  // damaged.
  if (format > kFormat)
    return fail("a replay of format " + std::to_string(format) + ", from a newer build (this one reads format " +
                std::to_string(kFormat) + ")");
  if (format < kFormat) return fail("a replay of format " + std::to_string(format) + ", which this build no longer reads");
  ByteReader tail(bytes.substr(bytes.size() - 4));
  if (crc32(bytes.substr(0, bytes.size() - 4)) != tail.u32())
    return fail("damaged or cut short: its checksum does not match its contents");

  ReplayFile f;
  // The reader sees only what lies between the format byte and the checksum, which is why atEnd at
  // the bottom means that the fields filled the file exactly.
  ByteReader r(bytes.substr(sizeof kMagic + 1, bytes.size() - sizeof kMagic - 1 - 4));
  f.build = r.text(256);
  f.scene = r.text(256);
  std::uint64_t level = r.varint(), plane = r.varint();
  // Compared while still unsigned and 64 bits wide, so a huge number cannot turn into a plausible
  // one in the cast to int.
  if (level > 999 || plane > 999) return fail("a level or plane number out of range");
  f.level = static_cast<int>(level);
  f.plane = static_cast<int>(plane);
  f.frameLength = r.f32();
  f.seed = r.u32();
  f.clock.gameTime = r.f64();
  f.clock.fixedTime = r.f64();
  f.clock.realTime = r.f64();
  f.clock.fixedAccumulator = r.f64();
  std::uint64_t frameCount = r.varint(), stepCount = r.varint();
  f.clock.fixedDeltaTime = r.f32();
  f.clock.maximumDeltaTime = r.f32();
  f.clock.timeScale = r.f32();
  if (r.failed()) return fail("cut short in its header");
  // The range tests on floating values are written as "not inside", so that NaN, which fails every
  // comparison, is refused as well.
  if (!(f.frameLength >= 0.0001f && f.frameLength <= 1.0f)) return fail("a frame length out of range");
  for (double t : {f.clock.gameTime, f.clock.fixedTime, f.clock.realTime})
    if (!(t >= 0.0 && t < 1e9)) return fail("a start time out of range");
  if (!(f.clock.fixedAccumulator >= 0.0 && f.clock.fixedAccumulator < 1.0) || frameCount > 1'000'000'000'000ull ||
      stepCount > 1'000'000'000'000ull || !(f.clock.fixedDeltaTime >= 0.0001f && f.clock.fixedDeltaTime <= 1.0f) ||
      !(f.clock.maximumDeltaTime > 0.0f && f.clock.maximumDeltaTime <= 10.0f) ||
      !(f.clock.timeScale >= 0.0f && f.clock.timeScale <= 100.0f))
    return fail("a clock value out of range");
  f.clock.frameCount = static_cast<long long>(frameCount);
  f.clock.fixedStepCount = static_cast<long long>(stepCount);

  std::uint64_t prefCount = r.varint();
  if (prefCount > kMaxPrefs) return fail("more stored values than a store holds (" + std::to_string(prefCount) + ")");
  for (std::uint64_t i = 0; i < prefCount && !r.failed(); ++i) {
    engine::Prefs::Entry e;
    e.key = r.text(kMaxText);
    std::uint8_t type = r.u8();
    if (type > 2 || e.key.empty()) return fail("a stored value of unknown type or without a key");
    e.type = static_cast<engine::Prefs::Type>(type);
    if (e.type == engine::Prefs::Type::Int) {
      std::int64_t v = r.svarint();
      // Checked at full width, before the cast to int could change the value.
      if (v < INT32_MIN || v > INT32_MAX) return fail("a stored whole number beyond 32 bits");
      e.intValue = static_cast<int>(v);
    } else if (e.type == engine::Prefs::Type::Float) {
      e.floatValue = r.f32();
      if (!std::isfinite(e.floatValue)) return fail("a stored number that is not finite");
    } else {
      e.stringValue = r.text(kMaxText);
    }
    f.prefs.push_back(std::move(e));
  }
  f.inputState = r.text(1u << 16);
  std::uint64_t frames = r.varint();
  if (frames > kMaxFrames) return fail("longer than a replay can be (" + std::to_string(frames) + " frames)");
  f.frames = static_cast<std::uint32_t>(frames);
  std::uint64_t entries = r.varint();
  if (r.failed()) return fail("cut short before its input");
  // Every entry takes at least two bytes: a count beyond that is a lie, refused before reserving.
  if (entries > kMaxEntries || entries > r.remaining() / 2) return fail("more input actions than the file can hold");
  f.tape.reserve(static_cast<std::size_t>(entries));
  std::uint64_t frame = 0;
  std::string why;
  for (std::uint64_t i = 0; i < entries; ++i) {
    // Adds up the stored differences in 64 bits, so the test against f.frames comes before any
    // narrowing. With 100 frames, actions may fall on frames 0 to 99. A reader that runs dry
    // leaves the loop, and the check near the end reports it.
    frame += r.varint();
    if (r.failed()) break;
    if (frame >= f.frames) return fail("an input action after the last frame");
    engine::TapeEntry e;
    e.frame = static_cast<std::uint32_t>(frame);
    if (!getAction(r, e.action, why)) return fail(why + " (action " + std::to_string(i) + ")");
    f.tape.push_back(std::move(e));
  }
  std::uint8_t outcome = r.u8();
  if (outcome > 2) return fail("an outcome of unknown kind");
  f.outcome = static_cast<RunOutcome>(outcome);
  f.levelTime = r.f64();
  f.pathChecksum = r.u64();
  if (!(f.levelTime >= 0.0 && f.levelTime < 1e8)) return fail("a level time out of range");
  std::uint64_t splits = r.varint();
  // A split takes 4 bytes. Dividing what remains, instead of multiplying the count, cannot
  // overflow however large the claimed count is.
  if (splits > 100000 || splits > r.remaining() / 4) return fail("more target times than the file can hold");
  for (std::uint64_t i = 0; i < splits; ++i) {
    float s = r.f32();
    if (!(s >= 0.0f && s < 1e8f)) return fail("a target time out of range");
    f.splits.push_back(s);
  }
  std::uint64_t samples = r.varint();
  // A sample is seven numbers of at least one byte each, so this bounds the memory reserved next
  // by the size of the file.
  if (samples > kMaxSamples || samples > r.remaining() / 7) return fail("more path samples than the file can hold");
  f.path.reserve(static_cast<std::size_t>(samples));
  std::int64_t last[7] = {};
  for (std::uint64_t i = 0; i < samples && !r.failed(); ++i) {
    float v[7];
    for (int k = 0; k < 7; ++k) {
      std::int64_t d = r.svarint();
      // Both the step and the sum are bounded, so last never goes beyond 8e12 in size even for a
      // moment and the addition cannot overflow.
      if (d > 4'000'000'000'000ll || d < -4'000'000'000'000ll) return fail("a path sample out of range");
      last[k] += d;
      if (last[k] > 4'000'000'000'000ll || last[k] < -4'000'000'000'000ll) return fail("a path sample out of range");
      // Turns steps back into units: 124 becomes 1.24 m, within half a step of the recorded place.
      v[k] = static_cast<float>(static_cast<double>(last[k]) * (k < 3 ? kPositionStep : kRotationStep));
    }
    f.path.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}});
  }
  if (r.failed()) return fail("cut short");
  if (!r.atEnd()) return fail("bytes left over after its end");
  out = std::move(f);
  return true;
}

bool ReplayFile::load(const std::filesystem::path& path, ReplayFile& out, std::string& error) {
  std::error_code ec;
  const std::string name = path.string();
  if (std::filesystem::is_directory(path, ec)) {
    error = name + ": a folder, not a replay file";
    return false;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = name + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  // The size is tested before anything is read, so an oversized file is never pulled into memory.
  if (size > kMaxFileBytes) {
    error = name + ": larger than a replay can be (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // Copying through rdbuf leaves in's own flags alone, so this catches a file that did not open.
  // An empty file goes on to decode, which refuses it for lacking the magic.
  if (!in && !in.eof()) {
    error = name + ": cannot be read";
    return false;
  }
  return decode(s.str(), name, out, error);
}

bool ReplayFile::save(const std::filesystem::path& path, std::string& error) const {
  std::error_code ec;
  // An error here is not reported by itself: without the folder the temporary file cannot be
  // opened, and the write below fails with its own message.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path tmp = path.string() + ".part";
  {
    // The inner block ends the stream's life before the rename, so the file is closed by the time
    // it gets its final name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    const std::string bytes = encode();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write " + tmp.string();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // Takes the place of an earlier file of that name in one step. If it fails, the temporary file
  // is removed and the earlier one stays.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot write " + path.string() + " (" + ec.message() + ")";
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

PathSample ReplayFile::pathAt(double t) const {
  if (path.empty()) return {};
  double at = t / kSampleInterval;
  // Negated so that NaN also ends here, at the first sample, and never reaches the cast.
  if (!(at > 0.0)) return path.front();
  // Past this point path[i + 1] exists. A path of one sample returns it for any time, since the
  // limit is then 0.
  if (!(at < static_cast<double>(path.size() - 1))) return path.back();  // also past any size_t
  // The whole part picks the sample and the rest is the share of the way to the next: 0.25 s is
  // 2.5 intervals, so halfway between samples 2 and 3.
  auto i = static_cast<std::size_t>(at);
  const float u = static_cast<float>(at - static_cast<double>(i));
  return {engine::Vector3::LerpUnclamped(path[i].position, path[i + 1].position, u),
          engine::Quaternion::Slerp(path[i].rotation, path[i + 1].rotation, u)};
}

}  // namespace game
