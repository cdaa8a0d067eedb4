#include "platform/gl/UiPictureCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <epoxy/gl.h>
#include <glm/common.hpp>

namespace isle {

namespace {

/// A clear border of at least a texel round every picture: a quad scaled by an animation
/// samples between texels at its edges, and must find nothing of a neighbour there.
constexpr int BORDER = 2;

int Channel(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::size_t UiPictureCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = static_cast<std::size_t>(k.picture);
  for (const std::size_t part :
       {static_cast<std::size_t>(k.half16.x), static_cast<std::size_t>(k.half16.y), static_cast<std::size_t>(k.rgb),
        static_cast<std::size_t>(k.phase.x * 4 + k.phase.y)}) {
    h = h * 1000003u ^ part;
  }
  return h;
}

UiPictureCache::UiPictureCache() = default;

UiPictureCache::~UiPictureCache() = default;

void UiPictureCache::BeginFrame() {
  ++_frame;
  _usedArea = 0;
  _wantedArea = 0;
  _full = false;
}

const UiPictureCache::Cell* UiPictureCache::Find(int picture, glm::vec2 half, glm::vec2 reach, glm::vec2 phase,
                                                 const Color& color) {
  const glm::ivec2 half16(static_cast<int>(std::lround(half.x * 16.0f)), static_cast<int>(std::lround(half.y * 16.0f)));
  const int r = Channel(color.r);
  const int g = Channel(color.g);
  const int b = Channel(color.b);
  const auto quarter = [](float v) { return static_cast<int>(std::lround(v * 2.0f)) & 3; };
  const Key key{picture, half16, static_cast<std::uint32_t>((r << 16) | (g << 8) | b),
                glm::ivec2(quarter(phase.x), quarter(phase.y))};
  if (const auto found = _cells.find(key); found != _cells.end()) {
    Cell& cell = found->second;
    if (cell.usedIn != _frame) _usedArea += static_cast<long long>(cell.size.x) * cell.size.y;
    cell.usedIn = _frame;
    return &cell;
  }
  // Cells start on even texels and their middles too, so that the phase alone says how far the picture's
  // centre is from an even texel corner, as it is from an even pixel corner on the screen: the pixels then
  // pair up into the same 2 x 2 blocks there and here, and the slopes the pictures take across them
  // (their marks' shadows) come out the same.
  const glm::ivec2 size = 4 * ((glm::ivec2(glm::ceil(reach)) + BORDER + 2 + 1) / 2);
  glm::ivec2 at{0};
  if (!Pack(size, at)) {
    _full = true;
    _wantedArea += static_cast<long long>(size.x) * size.y;
    return nullptr;
  }
  Cell cell;
  cell.min = at;
  cell.size = size;
  cell.center = glm::vec2(at + size / 2) + glm::vec2(key.phase) * 0.5f;
  cell.half = glm::vec2(half16) / 16.0f;
  cell.reach = reach;
  cell.color = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
  cell.picture = picture;
  cell.usedIn = _frame;
  _usedArea += static_cast<long long>(size.x) * size.y;
  ++_nPlaced;
  _queued.push_back(cell);
  return &_cells.emplace(key, cell).first->second;
}

bool UiPictureCache::Pack(glm::ivec2 size, glm::ivec2& at) {
  if (size.x > _size || size.y > _size) return false;
  // The first shelf it fits that it does not leave mostly empty, else a new shelf on top.
  for (Shelf& shelf : _shelves) {
    if (size.y <= shelf.height && size.y * 4 >= shelf.height * 3 && shelf.x + size.x <= _size) {
      at = {shelf.x, shelf.y};
      shelf.x += size.x;
      return true;
    }
  }
  const int top = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
  if (top + size.y > _size) return false;
  _shelves.push_back({top, size.y, size.x});
  at = {0, top};
  return true;
}

bool UiPictureCache::MakeRoom() {
  const long long needed = _usedArea + _wantedArea;
  const long long capacity = static_cast<long long>(_size) * _size;
  if (needed > capacity / 2 && _size < MAX_SIZE) {
    _size = std::min(_size * 2, MAX_SIZE);
  } else if (needed > capacity) {
    // Dropping what other screens left would not make room either: keep what is there.
    _full = false;
    return false;
  }
  Clear();
  return true;
}

void UiPictureCache::Clear() {
  _cells.clear();
  _shelves.clear();
  _queued.clear();
  _cleared = true;
  _full = false;
  _usedArea = 0;
  _wantedArea = 0;
}

std::vector<UiPictureCache::Cell> UiPictureCache::TakeQueued(bool& cleared) {
  cleared = _cleared;
  _cleared = false;
  return std::exchange(_queued, {});
}

void UiPictureCache::Upload() {
  if (_texture != 0 && _textureSize == _size) return;
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  if (_texture == 0) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    _texture = texture;
  }
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _size, _size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear for the quads an animation scales; a picture at rest lands on texel centres and reads exactly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  _textureSize = _size;
  // New storage holds nothing yet, whatever the cells say.
  _cleared = true;
  if (_framebuffer == 0) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    _framebuffer = framebuffer;
  }
  GLint read = 0;
  GLint draw = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

void UiPictureCache::Unload() {
  if (_framebuffer != 0) {
    const GLuint framebuffer = _framebuffer;
    glDeleteFramebuffers(1, &framebuffer);
  }
  if (_texture != 0) {
    const GLuint texture = _texture;
    glDeleteTextures(1, &texture);
  }
  _framebuffer = _texture = 0;
  _textureSize = 0;
  _size = INITIAL_SIZE;
  _nPlaced = 0;
  Clear();
}

}  // namespace isle
