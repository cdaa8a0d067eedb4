/*
 * Draws small UI scenes through the renderer into a hidden GL window, reads the pixels back and
 * checks them by colour, bounds and counts instead of against stored pictures. The fixture shares
 * one GL context over the suite, while each test gets its own runtime, canvas and renderer, so the
 * picture cache starts empty each time. A usual path is to build objects with the helpers, call
 * Draw, then measure with Bounds, At or Compare inside the rectangle PixelBox gives. Tests that
 * need several variants build a fresh runtime per case and reuse the fixture's renderer. The last
 * group tests the glyph atlas without GL, against SDL_ttf itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include "TestRuntime.h"
#include "core/GameLogic.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/TextAtlas.h"
#include "platform/gl/UiRenderer.h"
#include "platform/os/Log.h"
#include "platform/os/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "scene/GameSprites.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

// The font the renderer draws with by default: the game's own, in its assets.
const std::string TEST_FONT = std::string(ISLE_SOURCE_ASSETS) + "/" + Resources::FONT;
// The size of the hidden window, so also the limit on what Draw may be asked for. Canvas units
// equal pixels at this size; the 540 x 960 used in many tests is exactly half of it.
constexpr glm::ivec2 LARGEST{1080, 1920};
// Whole steps of 1/255, so the cleared framebuffer reads back as exactly this.
constexpr Color BACKGROUND{77.0f / 255.0f, 128.0f / 255.0f, 179.0f / 255.0f, 1.0f};
constexpr Color ACCENT{1.0f, 0.62f, 0.16f, 1.0f};
constexpr Color PANEL{0.16f, 0.22f, 0.36f, 0.94f};
constexpr Color BLUE{0.27f, 0.55f, 0.93f, 1.0f};

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  // Integer weights that sum to 1000, so greys keep their value. BACKGROUND (77, 128, 179) gives
  // 118565 / 1000 = 118, the figure the darkness thresholds below are taken from.
  int luma() const { return (299 * r + 587 * g + 114 * b) / 1000; }
  bool operator==(const Rgba&) const = default;
};

/// Pixel bounds, inclusive, rows counted from the top.
struct Box {
  // The bounds start inside out, so the first Add sets both ends without a special case and a box
  // nothing was added to reports empty. Check empty() before using the sizes or centre: width() of
  // an untouched box is hugely negative.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  // Both ends belong to the box, hence the + 1: columns 3 to 5 are 3 wide.
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  // The centre in pixel indices, so it falls on a half for an even width: columns 0 to 3 give 1.5.
  float cx() const { return 0.5f * static_cast<float>(x0 + x1); }
  float cy() const { return 0.5f * static_cast<float>(y0 + y1); }
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

/// A read-back framebuffer, rows top to bottom.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Rgba At(int x, int y) const {
    // There is no range check; callers keep x and y inside the picture. Four bytes per pixel, rows
    // packed with no padding.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  /// The bounds of the pixels that match, and how many there are.
  Box Bounds(const std::function<bool(Rgba)>& match, int* count = nullptr) const {
    // Stays empty when nothing matches, which several tests use as their answer.
    Box box;
    int n = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!match(At(x, y))) continue;
        box.Add(x, y);
        ++n;
      }
    }
    if (count != nullptr) *count = n;
    return box;
  }
  /// Averages 2x2 blocks: the same picture at half the size.
  Pixels Halved() const {
    // With an odd size the last column or row is left out, since the integer division drops it.
    Pixels half{width / 2, height / 2, {}};
    half.rgba.resize(static_cast<std::size_t>(half.width * half.height) * 4);
    for (int y = 0; y < half.height; ++y) {
      for (int x = 0; x < half.width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int k = 0; k < 4; ++k) {
            // k runs over the four pixels of a block: k / 2 picks the row and k % 2 the column, so
            // k = 2 is the lower left one.
            const std::size_t i = (static_cast<std::size_t>(2 * y + k / 2) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(2 * x + k % 2)) *
                                      4 +
                                  static_cast<std::size_t>(c);
            sum += rgba[i];
          }
          // Adding 2 before dividing rounds to nearest instead of down: a sum of 6 gives 2, not 1,
          // and four times 255 still gives 255.
          half.rgba[(static_cast<std::size_t>(y * half.width + x)) * 4 + static_cast<std::size_t>(c)] =
              static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
    }
    return half;
  }
};

// Turns a colour into the bytes a framebuffer would hold, clamped and rounded. ACCENT becomes
// (255, 158, 41), since 0.62 * 255 = 158.1 and 0.16 * 255 = 40.8.
Rgba ToRgba(const Color& c) {
  auto q = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}
// Alpha is left out of the comparison; the tolerance holds for each colour channel by itself, not
// for their sum.
bool Near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

/// A widget as the game's UI builder makes them: anchored at one point of its parent.
SceneObject& Node(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                  glm::vec2 size) {
  // With both anchors on one point there is no stretching, so sizeDelta is the widget's whole size
  // in canvas units and the position is counted from that anchor.
  SceneObject& o = scene.CreateObject(name, &parent);
  auto& rect = o.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return o;
}
// Hands the component back so that callers can go on from it, for instance through sceneObject()
// to add a Slider to the same object.
Image& AddImage(SceneObject& o, const std::string& sprite, Color color) {
  auto& image = o.AddComponent<Image>();
  image.sprite = sprite;
  image.color = color;
  return image;
}
Label& AddLabel(SceneObject& o, const std::string& text, float size, Color color = Color::White()) {
  auto& label = o.AddComponent<Label>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  return label;
}
// Widgets have to hang under such a root: PixelBox looks up the root canvas to get its scale
// factor.
SceneObject& MakeCanvas(Scene& scene) {
  SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  return canvas;
}

/// One GL context for the whole suite: contexts are slow to make on a software rasteriser. Its window is
/// as big as the largest picture; smaller ones are drawn into its lower-left corner and read from there.
class UiRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No display is needed; a developer's own SDL_VIDEODRIVER wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Runs once before the first test. A failure is only noted here, as text, and each test's
    // SetUp then reports it.
    auto context = GlContext::CreateHidden(LARGEST);
    if (context) {
      _context = std::move(*context);
    } else {
      _contextError = context.error();
    }
  }
  static void TearDownTestSuite() { _context.reset(); }

  void SetUp() override {
    // A fatal failure here skips the test's body, but googletest still calls TearDown, which is
    // why that one checks the context again.
    ASSERT_NE(_context, nullptr) << "no GL 3.3 context: " << _contextError;
    _context->MakeCurrent();
    // The renderer is a member of the fixture, so it is loaded anew for each test. The context has
    // to be current first, as loading makes GL objects.
    const auto loaded = renderer.Load(GameSprites::All());
    ASSERT_TRUE(loaded) << loaded.error();
  }
  void TearDown() override {
    // The GL objects must go while the context still exists; it outlives the tests and is dropped
    // in TearDownTestSuite.
    if (_context != nullptr) renderer.Unload();
  }

  /// Draws the scene's UI over a plain background at `size` and reads it back.
  Pixels Draw(Scene& s, glm::ivec2 size, Color background = BACKGROUND) {
    EXPECT_TRUE(size.x <= LARGEST.x && size.y <= LARGEST.y);
    // The clear and the read-back are meant for the window itself, so its framebuffer is bound
    // whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Render(s, size);
    // GL keeps an error until it is asked for, so this also catches one raised by earlier calls,
    // such as the loading in SetUp.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Screenshot::Image image = Screenshot::Read(size);
    return Pixels{image.width, image.height, std::move(image.rgba)};
  }
  /// Keeps a picture beside the test's data and, when ISLE_ARTIFACTS names a directory, there too.
  void Save(const std::string& name, const Pixels& pixels) {
    const Screenshot::Image image{pixels.width, pixels.height, pixels.rgba};
    const auto written = Screenshot::WritePng(image, t.dataDir.path() / name);
    EXPECT_TRUE(written) << written.error();
    // An empty variable counts as not set.
    if (const char* artifacts = std::getenv("ISLE_ARTIFACTS"); artifacts != nullptr && *artifacts != '\0') {
      // An error in making the directory is not reported here, because writing the picture right
      // after would then fail and say so.
      std::error_code ignored;
      fs::create_directories(artifacts, ignored);
      const auto kept = Screenshot::WritePng(image, fs::path(artifacts) / name);
      EXPECT_TRUE(kept) << kept.error();
    }
  }
  /// The object's rectangle in pixels of a framebuffer of `size`, rows from the top.
  static Box PixelBox(const SceneObject& o, glm::ivec2 size) {
    // Gives the rectangle in canvas units with y up; the lines below scale it to pixels and turn
    // it over.
    const Rect r = RectTransform::CanvasRectOf(o, glm::vec2(size));
    const float k = RectTransform::RootCanvasOf(o)->ScaleFactor(glm::vec2(size));
    Box box;
    // Rounds outwards, so a partly covered pixel counts as inside. A rectangle 800 x 240 in the
    // middle of the canvas, on a 540 x 960 screen, spans 140 to 940 across, which halves to
    // columns 70 to 469.
    box.x0 = static_cast<int>(std::floor(r.xMin() * k));
    box.x1 = static_cast<int>(std::ceil(r.xMax() * k)) - 1;
    // The top edge is yMax, because the canvas counts upwards and the picture downwards. For the
    // same rectangle, y from 840 to 1080 halves to 420 to 540, giving rows 960 - 540 = 420 to 960
    // - 420 - 1 = 539.
    box.y0 = size.y - static_cast<int>(std::ceil(r.yMax() * k));
    box.y1 = size.y - static_cast<int>(std::floor(r.yMin() * k)) - 1;
    return box;
  }

  // Static, since SetUpTestSuite runs before any fixture object exists.
  static inline std::unique_ptr<GlContext> _context;
  static inline std::string _contextError;
  // The order of these members matters: they are initialised from top to bottom, the scene refers
  // into the runtime and the canvas is created in that scene.
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& canvas = MakeCanvas(scene);
  UiRenderer renderer;
};

const Rgba BG = ToRgba(BACKGROUND);
// An exact match, alpha included, so even a faint trace of a shadow or an antialiased edge counts
// as drawn.
bool IsBackground(Rgba p) { return p == Rgba{BG.r, BG.g, BG.b, 255}; }
// Leaves out the blended edges of white text, so boxes measured with it may be slightly tighter
// than the ink.
bool IsWhite(Rgba p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }

// --- labels ---

TEST_F(UiRendererTest, ALabelDrawsWhiteTextInItsRectWithAShadowAndNothingOutside) {
  const glm::ivec2 size{540, 960};
  SceneObject& o = Node(scene, "Score", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 240.0f});
  AddLabel(o, "STACK 42", 120.0f);
  const Pixels pixels = Draw(scene, size);
  Save("label.png", pixels);

  const Box rect = PixelBox(o, size);
  // Asks for a real amount of white, so that a few stray bright pixels cannot pass for the text.
  int nWhite = 0;
  const Box white = pixels.Bounds(IsWhite, &nWhite);
  EXPECT_GT(nWhite, 1500);
  EXPECT_TRUE(rect.Contains(white.x0, white.y0) && rect.Contains(white.x1, white.y1));
  // Text of 120 canvas units on a half-size screen: capitals about 44 pixels high.
  EXPECT_NEAR(white.height(), 44, 4);
  // The drop shadow falls just under the text, darker than the background.
  int nDark = 0;
  // The background's luma is 118, so this means under 78. Antialiased white text over the
  // background lies between the two and is never darker than the background, so only the shadow
  // can match.
  const Box dark = pixels.Bounds([](Rgba p) { return p.luma() < BG.luma() - 40; }, &nDark);
  EXPECT_GT(nDark, 50);
  EXPECT_GT(dark.y1, white.y1);
  // The shadow must reach below the letters, but by no more than 6 pixels.
  EXPECT_LE(dark.y1 - white.y1, 6);
  // Goes over the whole screen outside the rectangle. The assertion inside is a fatal one, so the
  // test ends at the first wrong pixel instead of reporting thousands.
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      if (!rect.Contains(x, y)) {
        ASSERT_TRUE(IsBackground(pixels.At(x, y))) << x << "," << y;
      }
    }
  }
}

// The three cases separate the name from the flag: a name ending in Shadow with the flag on still
// gets a shadow, and a plain name with the flag off gets none.
TEST_F(UiRendererTest, ALabelMarkedAsAShadowCopyHasNoShadowOfItsOwn) {
  // The mark decides, not the object's name.
  struct Case {
    const char* name;
    bool dropShadow;
    bool shadowed;
  };
  for (const Case& c : {Case{"Title", true, true}, Case{"TitleShadow", true, true}, Case{"Title", false, false}}) {
    // A new scene for each case, so the labels of earlier cases are not drawn as well.
    test::TestRuntime run;
    SceneObject& root = MakeCanvas(run.runtime.scene());
    AddLabel(Node(run.runtime.scene(), c.name, root, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 200.0f}), "SHADE", 100.0f)
        .dropShadow = c.dropShadow;
    const Pixels pixels = Draw(run.runtime.scene(), {540, 960});
    int nDark = 0;
    // Looser than in the label test above (luma under 98), so that even a weak shadow would be
    // found when none is expected.
    pixels.Bounds([](Rgba p) { return p.luma() < BG.luma() - 20; }, &nDark);
    EXPECT_EQ(nDark > 0, c.shadowed) << c.name << " dropShadow=" << c.dropShadow;
  }
}

TEST_F(UiRendererTest, TextAlignsInItsRectGoesOnNewLinesAndShrinksToFitItsWidth) {
  const glm::ivec2 size{1080, 1920};
  struct Case {
    const char* text;
    Label::Align align;
  };
  const Case cases[] = {{"LEFT", Label::Align::LEFT},
                        {"RIGHT", Label::Align::RIGHT},
                        {"MID", Label::Align::CENTER},
                        {"A TEXT FAR TOO LONG FOR ITS BOX", Label::Align::CENTER},
                        {"ONE\nTWO", Label::Align::CENTER}};
  // Each case has one label in a 700 x 400 rectangle at full size. The checks on the horizontal
  // place depend on the alignment, those on the height on the text.
  for (const Case& c : cases) {
    test::TestRuntime run;
    Scene& s = run.runtime.scene();
    SceneObject& root = MakeCanvas(s);
    SceneObject& o = Node(s, "Text", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {700.0f, 400.0f});
    Label& label = AddLabel(o, c.text, 80.0f);
    label.align = c.align;
    label.dropShadow = false;  // the ink measured is the text's alone
    const Pixels pixels = Draw(s, size);
    const Box rect = PixelBox(o, size);
    // Takes in the blended edges too, as it is the full extent of the ink that has to stay inside
    // the rectangle.
    const Box ink = pixels.Bounds([](Rgba p) { return !IsBackground(p); });
    ASSERT_FALSE(ink.empty()) << c.text;
    EXPECT_GE(ink.x0, rect.x0) << c.text;
    EXPECT_LE(ink.x1, rect.x1) << c.text;
    const std::string text = c.text;
    // Allows a few pixels between the rectangle's edge and the ink, since the first letter need
    // not start right at the pen.
    if (c.align == Label::Align::LEFT) {
      EXPECT_LE(ink.x0 - rect.x0, 10) << c.text;
    }
    if (c.align == Label::Align::RIGHT) {
      EXPECT_LE(rect.x1 - ink.x1, 10) << c.text;
    }
    if (c.align == Label::Align::CENTER) {
      EXPECT_NEAR(ink.cx(), rect.cx(), 3.0f) << c.text;
    }
    // Only the long sentence, 31 characters, is over this length. Its ink must fill at least 700 *
    // 95 / 100 = 665 columns, which a text shrunk too far would miss.
    if (text.size() > 20) {
      // Shrunk to the width, not below it.
      EXPECT_GE(ink.width(), rect.width() * 95 / 100) << c.text;
      // 58 pixels is the height of capitals at the unshrunk size, so a smaller height shows that
      // the letters really got smaller and were not just squeezed in width.
      EXPECT_LT(ink.height(), 58) << c.text;
    } else if (text.find('\n') != std::string::npos) {
      // Two lines, one above the other with a gap between, centred as a block.
      EXPECT_GT(ink.height(), 2 * 58) << c.text;
      EXPECT_NEAR(ink.cy(), rect.cy(), 4.0f) << c.text;
      bool gap = false;
      // Looks for a row without any ink. The first and the last row of the box hold ink by
      // definition, so such a row can only lie between the two lines.
      for (int y = ink.y0; y <= ink.y1 && !gap; ++y) {
        bool empty = true;
        for (int x = ink.x0; x <= ink.x1 && empty; ++x) empty = IsBackground(pixels.At(x, y));
        gap = empty;
      }
      EXPECT_TRUE(gap) << c.text;
    } else {
      // One line of capitals, 80 canvas units at full size: about 58 pixels high, centred by eye.
      EXPECT_NEAR(ink.height(), 58, 3) << c.text;
      EXPECT_NEAR(ink.cy(), rect.cy(), 3.0f) << c.text;
    }
  }
}

// --- what is shown ---

TEST_F(UiRendererTest, HiddenPanelsAndEverythingUnderThemDrawNothing) {
  // Each case makes one change to the same small screen. The first makes none and must draw
  // something, which proves that the others are blank because of their change.
  struct Case {
    const char* how;
    std::function<void(Scene&, SceneObject& screen, SceneObject& panel, Image& image)> hide;
    bool drawsNothing;
  };
  const Case cases[] = {
      {"shown", [](Scene&, SceneObject&, SceneObject&, Image&) {}, false},
      {"inactive", [](Scene&, SceneObject&, SceneObject& p, Image&) { p.SetActive(false); }, true},
      {"scale zero", [](Scene&, SceneObject&, SceneObject& p, Image&) { p.localScale = glm::vec3(0.0f); }, true},
      {"parent scaled to zero in x",
       [](Scene&, SceneObject& screen, SceneObject&, Image&) {
         // A zero in one axis is enough to leave the whole branch without any area.
         screen.localScale = {0.0f, 1.0f, 1.0f};
       },
       true},
      {"parent inactive", [](Scene&, SceneObject& screen, SceneObject&, Image&) { screen.SetActive(false); }, true},
      {"being destroyed", [](Scene& s, SceneObject&, SceneObject& p, Image&) { s.Destroy(p); }, true},
  };
  for (const Case& c : cases) {
    test::TestRuntime run;
    Scene& s = run.runtime.scene();
    SceneObject& root = MakeCanvas(s);
    SceneObject& screen = Node(s, "Screen", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 1000.0f});
    SceneObject& panel = Node(s, "Panel", screen, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 600.0f});
    Image& image = AddImage(panel, "rounded", PANEL);
    AddLabel(Node(s, "Caption", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 100.0f}), "HIDDEN", 60.0f);
    SceneObject& button = Node(s, "Ok", panel, {0.5f, 0.0f}, {0.0f, 100.0f}, {300.0f, 120.0f});
    AddImage(button, "button", ACCENT);
    button.AddComponent<Button>();
    // No frame is run between this and Draw, so the rendering itself has to respect the new state,
    // also for an object only just handed to Destroy.
    c.hide(s, screen, panel, image);
    const Pixels pixels = Draw(s, {270, 480});
    int nDrawn = 0;
    pixels.Bounds([](Rgba p) { return !IsBackground(p); }, &nDrawn);
    // The count covers the panel, its caption and its button together, so a child drawn without
    // its parent fails as well.
    EXPECT_EQ(nDrawn == 0, c.drawsNothing) << c.how << ": " << nDrawn << " pixels drawn";
  }
}

TEST_F(UiRendererTest, ClearOrDisabledImagesDrawNothingButTheirLabelsStillShow) {
  SceneObject& o = Node(scene, "Box", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 300.0f});
  Image& image = AddImage(o, "rounded", PANEL);
  // The label shares its object with the image and is empty at first, so the first picture must be
  // all background.
  Label& label = AddLabel(o, "", 60.0f);
  image.color.a = 0.0f;
  int nDrawn = 0;
  Draw(scene, {270, 480}).Bounds([](Rgba p) { return !IsBackground(p); }, &nDrawn);
  EXPECT_EQ(nDrawn, 0);
  // The colour is made opaque again before the image is disabled, so in the second half it is the
  // disabling alone that can hide it.
  image.color.a = 1.0f;
  image.SetEnabled(false);
  label.text = "TEXT";
  const Pixels pixels = Draw(scene, {270, 480});
  EXPECT_FALSE(pixels.Bounds(IsWhite).empty());
  EXPECT_TRUE(pixels.Bounds([](Rgba p) { return Near(p, ToRgba(PANEL), 12); }).empty());
}

TEST_F(UiRendererTest, ChildrenDrawOverParentsAndLaterSiblingsOverEarlierOnes) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  // In canvas units from the centre, the parent spans -300 to 100, its child -100 to 100 and the
  // later sibling 50 to 250. The points sampled below, -250, -20 and 80, therefore lie under one,
  // two and all three of them.
  SceneObject& parent = Node(scene, "Parent", canvas, {0.5f, 0.5f}, {-100.0f, 0.0f}, {400.0f, 400.0f});
  AddImage(parent, "", red);
  SceneObject& child = Node(scene, "Child", parent, {0.5f, 0.5f}, {100.0f, 0.0f}, {200.0f, 200.0f});
  AddImage(child, "", green);
  SceneObject& later = Node(scene, "Later", canvas, {0.5f, 0.5f}, {150.0f, 0.0f}, {200.0f, 200.0f});
  AddImage(later, "", blue);
  const glm::ivec2 size{540, 960};
  const Pixels pixels = Draw(scene, size);
  // Canvas units to pixels: half, origin at the screen's centre.
  auto at = [&](float x, float y) {
    // y is subtracted because rows count downwards. x = -250 lands on column 270 - 125 = 145.
    return pixels.At(270 + static_cast<int>(x * 0.5f), 480 - static_cast<int>(y * 0.5f));
  };
  EXPECT_EQ(at(-250.0f, 0.0f), (Rgba{255, 0, 0, 255}));  // the parent alone
  EXPECT_EQ(at(-20.0f, 0.0f), (Rgba{0, 255, 0, 255}));   // its child over it
  EXPECT_EQ(at(80.0f, 0.0f), (Rgba{0, 0, 255, 255}));    // the later root over both
}

// --- buttons and sliders ---

TEST_F(UiRendererTest, AButtonAtHalfScaleDrawsAtHalfSizeAboutItsPivot) {
  const glm::ivec2 size{540, 960};
  // Builds the same button with a scale on itself, on its parent or on neither, and returns the
  // bounds of its orange part.
  auto accentBox = [&](float ownScale, float parentScale) {
    test::TestRuntime run;
    Scene& s = run.runtime.scene();
    SceneObject& root = MakeCanvas(s);
    SceneObject& group = Node(s, "Group", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1080.0f});
    group.localScale = glm::vec3(parentScale);
    SceneObject& o = Node(s, "Play", group, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 200.0f});
    o.localScale = glm::vec3(ownScale);
    AddImage(o, "button", ACCENT);
    const Pixels pixels = Draw(s, size);
    // The face and its darker edge are orange; the soft shadow is not.
    return pixels.Bounds([](Rgba p) { return p.r > 120 && p.r > p.b + 60; });
  };
  const Box full = accentBox(1.0f, 1.0f);
  const Box half = accentBox(0.5f, 1.0f);
  const Box halfFromParent = accentBox(1.0f, 0.5f);
  // 560 x 200 canvas units on a half-size screen make 280 x 100 pixels.
  EXPECT_NEAR(full.width(), 280, 2);
  EXPECT_NEAR(full.height(), 100, 2);
  // Both ways of halving must give the same box, 140 x 50 within 2 pixels, and leave its centre
  // where it was.
  for (const Box& b : {half, halfFromParent}) {
    EXPECT_NEAR(b.width(), full.width() / 2, 2);
    EXPECT_NEAR(b.height(), full.height() / 2, 2);
    EXPECT_NEAR(b.cx(), full.cx(), 1.0f);
    EXPECT_NEAR(b.cy(), full.cy(), 1.0f);
  }
}

TEST_F(UiRendererTest, AButtonHeldDownDarkensUntilItIsReleased) {
  const glm::ivec2 size{540, 960};
  // The pointer positions below are in pixels of this screen, so its size is set before the first
  // frame runs.
  t.runtime.input().SetScreenSize(glm::vec2(size));
  SceneObject& o = Node(scene, "Play", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 200.0f});
  AddImage(o, "button", BLUE);
  Button& button = o.AddComponent<Button>();
  t.Frames(1);
  // The sample lies 10 pixels above the button's middle, on its face. The same pixel is read in
  // all three states, so any difference comes from the state alone.
  const Rgba up = Draw(scene, size).At(270, 470);

  // The middle of the screen, which is the same point whether y is counted from the top or the
  // bottom.
  t.runtime.input().PointerDown({270.0f, 480.0f});
  t.Frames(1);
  // Makes sure the press has arrived before the colours are compared; otherwise a missed press
  // would look like a missing effect.
  ASSERT_EQ(t.runtime.Shared<UiSystem>().pressedButton(), &button);
  const Rgba down = Draw(scene, size).At(270, 470);
  EXPECT_LT(down.r, up.r);
  // Together with the lower limit below, this keeps the darkening between about a tenth and three
  // tenths. A blue of 237 must come out between 166 and 212.
  EXPECT_LT(down.g, up.g * 9 / 10);
  EXPECT_LT(down.b, up.b * 9 / 10);
  EXPECT_GT(down.b, up.b * 7 / 10) << "a little darker, not black";

  t.runtime.input().PointerUp({270.0f, 480.0f});
  t.Frames(1);
  // Exactly the first colour again, so nothing of the pressed look stays behind.
  EXPECT_EQ(Draw(scene, size).At(270, 470), up);
}

TEST_F(UiRendererTest, AButtonThatTakesNoClicksIsDrawnGreyed) {
  const glm::ivec2 size{540, 960};
  t.runtime.input().SetScreenSize(glm::vec2(size));
  SceneObject& o = Node(scene, "Buy", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 200.0f});
  AddImage(o, "button", ACCENT);
  Button& button = o.AddComponent<Button>();
  t.Frames(1);
  const Rgba active = Draw(scene, size).At(270, 470);
  // Drawn again without a frame in between, so the flag must take effect in the drawing itself.
  button.interactable = false;
  const Rgba inactive = Draw(scene, size).At(270, 470);
  // Red minus blue serves as the measure of colour: 255 - 41 = 214 for plain ACCENT and 0 for a
  // grey. It has to drop below half.
  EXPECT_LT(inactive.r - inactive.b, (active.r - active.b) / 2) << "most of the colour goes";
  EXPECT_LT(inactive.luma(), active.luma());
  EXPECT_GT(inactive.luma(), active.luma() / 2) << "still there to be seen";
}

TEST_F(UiRendererTest, ATrailingCoinTakesThePlaceOfTheSpacesAndCentresWithTheAmount) {
  const glm::ivec2 size{540, 960};
  SceneObject& o = Node(scene, "Amount", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 200.0f});
  Label& label = AddLabel(o, "+ 170  ", 110.0f);
  const Box rect = PixelBox(o, size);
  // Without an icon the two trailing spaces still take up width when the text is centred, which
  // moves the visible amount left. This is the state the icon is compared with.
  const Box spaced = Draw(scene, size).Bounds(IsWhite);
  EXPECT_LT(spaced.cx(), rect.cx() - 4.0f) << "the trailing spaces push the bare amount left";

  label.trailingIcon = "icon_coin";
  label.iconColor = {1.0f, 0.84f, 0.2f, 1.0f};
  const Pixels pixels = Draw(scene, size);
  Save("trailing_coin.png", pixels);
  const Box text = pixels.Bounds(IsWhite);
  // The low limit on blue keeps the white digits out; the coin's colour is about (255, 214, 51).
  const Box gold = pixels.Bounds([](Rgba p) { return p.r > 200 && p.g > 150 && p.b < 110; });
  ASSERT_FALSE(gold.empty()) << "the coin is drawn";
  EXPECT_GT(gold.x0, text.x1) << "after the amount";
  // The coin's own face: gold all the way in, with no other badge's dark mark on it.
  int dark = 0;
  // Checks only the middle half of the coin in each direction, clear of its rim. Plain gold has a
  // luma of about 207, far above the limit of 90.
  for (int y = gold.y0 + gold.height() / 4; y <= gold.y1 - gold.height() / 4; ++y) {
    for (int x = gold.x0 + gold.width() / 4; x <= gold.x1 - gold.width() / 4; ++x) dark += pixels.At(x, y).luma() < 90;
  }
  EXPECT_EQ(dark, 0);
  EXPECT_NEAR(gold.cy(), text.cy(), 6.0f) << "on the amount's line";
  // The middle between the first digit's left edge and the coin's right edge, so it tests the two
  // as one block.
  const float together = 0.5f * static_cast<float>(text.x0 + gold.x1);
  EXPECT_NEAR(together, rect.cx(), 4.0f) << "amount and coin centred as one";
}

TEST_F(UiRendererTest, ASliderShowsARoundHandleAtItsValue) {
  const glm::ivec2 size{1080, 1920};
  SceneObject& o = Node(scene, "HueSlider", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 90.0f});
  AddImage(o, "hue_strip", Color::White());
  Slider& slider = o.AddComponent<Slider>();
  const Box strip = PixelBox(o, size);
  // The strip runs from column 140 and is 800 wide, so the handle's centre is expected at 140, 380
  // and 780. At 0 it hangs half outside the strip.
  for (float value : {0.0f, 0.3f, 0.8f}) {
    slider.SetValueWithoutNotify(value);
    const Pixels pixels = Draw(scene, size);
    // The same literal is compared with itself, so the exact comparison of floats holds and one
    // picture is kept.
    if (value == 0.3f) Save("slider.png", pixels);
    // The handle's thick white ring: many white pixels in a column, where the strip's own rim has a few.
    Box handle;
    // Counts white pixels column by column, 40 rows past the strip on both sides because the
    // handle is taller than the strip.
    for (int x = 0; x < size.x; ++x) {
      int n = 0;
      for (int y = strip.y0 - 40; y <= strip.y1 + 40; ++y) n += IsWhite(pixels.At(x, y));
      // Only the columns matter here; the row passed in is a fixed filler, so only cx() of this
      // box has a meaning.
      if (n > 12) handle.Add(x, strip.y0);
    }
    ASSERT_FALSE(handle.empty()) << value;
    EXPECT_NEAR(handle.cx(), static_cast<float>(strip.x0) + value * static_cast<float>(strip.width()), 3.0f) << value;
  }
}

// --- the pictures ---

TEST_F(UiRendererTest, EverySpriteDrawsItsOwnPictureInsideItsRect) {
  // The order matters: the first seven are shapes, drawn wide, and everything from index 7 on is
  // an icon. The loops below rely on that 7.
  const std::vector<std::string> sprites = {"",
                                            "rounded",
                                            "pill",
                                            "circle",
                                            "button",
                                            "button_ad",
                                            "hue_strip",
                                            "icon_settings",
                                            "icon_sound_on",
                                            "icon_sound_off",
                                            "icon_vibration_on",
                                            "icon_vibration_off",
                                            "icon_quality_on",
                                            "icon_quality_off",
                                            "icon_shop",
                                            "icon_coin",
                                            "icon_restart",
                                            "icon_skip",
                                            "icon_back",
                                            "icon_close",
                                            "icon_Twitter",
                                            "icon_Facebook",
                                            "icon_Instagram",
                                            "icon_Youtube"};
  const glm::ivec2 size{1080, 1920};
  std::vector<SceneObject*> cells;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    // Four cells to a row, 260 units apart, counted from the top left corner. Index 9 stands in
    // column 1 of row 2, at (410, -670).
    const float x = 150.0f + 260.0f * static_cast<float>(i % 4);
    const float y = -150.0f - 260.0f * static_cast<float>(i / 4);
    const bool wide = i < 7;
    SceneObject& o = Node(scene, "Cell" + std::to_string(i), canvas, {0.0f, 1.0f}, {x, y},
                          wide ? glm::vec2(220.0f, 110.0f) : glm::vec2(160.0f, 160.0f));
    const Color gold{1.0f, 0.84f, 0.2f, 1.0f};
    AddImage(o, sprites[i], i < 7 ? ACCENT : sprites[i] == "icon_coin" ? gold : BLUE);
    cells.push_back(&o);
  }
  // The icons again in white, as the social links and the settings switches use them.
  for (std::size_t i = 7; i < sprites.size(); ++i) {
    const std::size_t k = i - 7;
    const float x = 100.0f + 170.0f * static_cast<float>(k % 6);
    const float y = -1600.0f - 120.0f * static_cast<float>(k / 6);
    AddImage(Node(scene, "White" + std::to_string(i), canvas, {0.0f, 1.0f}, {x, y}, {100.0f, 100.0f}), sprites[i],
             Color::White());
  }
  // This sheet is kept for looking at; the measurements below are made on each sprite drawn alone.
  const Pixels pixels = Draw(scene, size);
  Save("sprites.png", pixels);

  // Each alone, so that nothing of a neighbour counts as its own.
  std::vector<std::vector<bool>> masks;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    test::TestRuntime run;
    Scene& s = run.runtime.scene();
    SceneObject& root = MakeCanvas(s);
    // Size and colour are taken from the sheet's cell, so what is measured is the look the sheet
    // shows, at half scale.
    const glm::vec2 cellSize = cells[i]->GetComponent<RectTransform>()->sizeDelta;
    SceneObject& o = Node(s, "Cell", root, {0.5f, 0.5f}, {0.0f, 0.0f}, cellSize);
    AddImage(o, sprites[i], cells[i]->GetComponent<Image>()->color);
    const glm::ivec2 small{540, 960};
    const Pixels alone = Draw(s, small);
    const Box cell = PixelBox(o, small);
    // Shadows and badges may reach a quarter of the short side past the rectangle, never further.
    const int reach = std::min(cell.width(), cell.height()) / 4 + 2;
    int nDrawn = 0;
    // The tolerance of 8 ignores the last faint trail of a soft shadow.
    const Box drawn = alone.Bounds([](Rgba p) { return !Near(p, BG, 8); }, &nDrawn);
    // An icon of 160 units is 80 pixels here, so it may reach 80 / 4 + 2 = 22 pixels past its
    // rectangle on each side.
    EXPECT_GE(drawn.x0, cell.x0 - reach) << "'" << sprites[i] << "'";
    EXPECT_LE(drawn.x1, cell.x1 + reach) << "'" << sprites[i] << "'";
    EXPECT_GE(drawn.y0, cell.y0 - reach) << "'" << sprites[i] << "'";
    EXPECT_LE(drawn.y1, cell.y1 + reach) << "'" << sprites[i] << "'";
    // An icon must cover more than a third of its cell, 2133 of 6400 pixels, so a sprite that
    // draws next to nothing fails.
    EXPECT_GT(nDrawn, cell.width() * cell.height() / 3) << "'" << sprites[i] << "'";
    std::vector<bool> mask;
    for (int y = cell.y0; y <= cell.y1; ++y) {
      // The background has a luma of 118 and BLUE one of 129, so on the blue icons only the light
      // mark passes 180, and the comparison is about the mark rather than the badge behind it.
      for (int x = cell.x0; x <= cell.x1; ++x) mask.push_back(alone.At(x, y).luma() > 180);
    }
    masks.push_back(std::move(mask));
  }
  // Every icon's light mark differs from every other icon's: none falls back to another's picture.
  for (std::size_t i = 7; i < masks.size(); ++i) {
    for (std::size_t j = i + 1; j < masks.size(); ++j) {
      int differ = 0;
      // The two masks must be of equal length. They are, because all the icons have the same cell
      // size; the shapes before index 7 have another and are not compared.
      for (std::size_t k = 0; k < masks[i].size(); ++k) differ += masks[i][k] != masks[j][k];
      EXPECT_GT(differ, 40) << sprites[i] << " looks like " << sprites[j];
    }
  }
}

/// How far two pictures are apart inside `box` (grown by `margin`): the largest difference of a channel,
/// and the mean of each pixel's largest.
struct Difference {
  // worst finds a single wrong pixel, mean a general drift. Exact matches are tested with the
  // first, filtered pictures with the second.
  int worst = 0;
  double mean = 0.0;
};
// The range is cut to the first picture's size and the second is read at the same places, so both
// pictures must have the same size.
Difference Compare(const Pixels& a, const Pixels& b, Box box, int margin) {
  Difference d;
  int n = 0;
  for (int y = std::max(0, box.y0 - margin); y <= std::min(a.height - 1, box.y1 + margin); ++y) {
    for (int x = std::max(0, box.x0 - margin); x <= std::min(a.width - 1, box.x1 + margin); ++x) {
      const Rgba p = a.At(x, y), q = b.At(x, y);
      const int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      d.worst = std::max(d.worst, most);
      d.mean += most;
      ++n;
    }
  }
  // An empty range gives a mean of 0 instead of dividing by zero.
  d.mean /= std::max(n, 1);
  return d;
}

/// Pictures at rest come from their cache as the pictures' program draws them: pixel for pixel where the
/// centre is on the pixel grid or half a pixel off it, elsewhere moved to the nearest such spot (a
/// quarter of a pixel at most). Each look is drawn into the cache once, whatever the frames after.
TEST_F(UiRendererTest, PicturesFromTheCacheLookAsTheirProgramDrawsThemAndAreDrawnIntoItOnce) {
  struct Cell {
    const char* sprite;
    glm::vec2 at;  ///< canvas units from the top-left corner (pixels at this size)
    float side;
    Color color;
    bool onGrid;  ///< the centre a whole or half pixel off the grid
  };
  const Color gold{1.0f, 0.84f, 0.2f, 1.0f};
  // The third value is the side, the last tells which limit applies. 400.5 is half a pixel off the
  // grid and counts as on it; 150.3 is not, and its nearest such spot is 150.5.
  const std::vector<Cell> cells = {
      {"icon_settings", {150.0f, -150.0f}, 150.0f, BLUE, true},
      {"icon_coin", {400.5f, -150.0f}, 110.0f, gold, true},
      {"icon_Twitter", {650.0f, -150.5f}, 101.0f, Color::White(), true},
      {"icon_sound_off", {900.5f, -149.5f}, 160.0f, BLUE, true},
      {"icon_shop", {150.3f, -420.0f}, 150.0f, BLUE, false},
      {"icon_restart", {400.8f, -420.6f}, 140.0f, ACCENT, false},
      {"icon_vibration_off", {650.17f, -419.71f}, 150.0f, BLUE, false},
      {"icon_quality_off", {900.0f, -420.0f}, 150.0f, BLUE, true},
      // The same look twice: one cell.
      {"icon_settings", {150.0f, -700.0f}, 150.0f, BLUE, true},
  };
  std::vector<SceneObject*> objects;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SceneObject& o =
        Node(scene, "Cell" + std::to_string(i), canvas, {0.0f, 1.0f}, cells[i].at, glm::vec2(cells[i].side));
    AddImage(o, cells[i].sprite, cells[i].color);
    objects.push_back(&o);
  }
  const glm::ivec2 size = LARGEST;
  // The reference is drawn without the cache, from the same scene with the same renderer, so the
  // two pictures can differ only in how they were produced.
  renderer.SetPicturesCached(false);
  const Pixels program = Draw(scene, size);
  renderer.SetPicturesCached(true);
  // The cache is not filled in a renderer's first frame, as the next test shows. The uncached draw
  // above has already used that one up, so this draw can place every picture.
  const Pixels cached = Draw(scene, size);
  Save("pictures_program.png", program);
  Save("pictures_cached.png", cached);
  // Nine entries, of which the first and the last have the same look, so eight cells.
  EXPECT_EQ(renderer.pictureCache().nCells(), cells.size() - 1);
  const std::size_t placed = renderer.pictureCache().nPlaced();
  EXPECT_EQ(renderer.nDraws(), 1u) << "every picture in one draw";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Box box = PixelBox(*objects[i], size);
    // The margin takes in the shadow and badge that reach past the rectangle, as far as the sprite
    // test allows them.
    const Difference d = Compare(program, cached, box, box.width() / 4 + 2);
    if (cells[i].onGrid) {
      // A difference of 2 leaves room for rounding only.
      EXPECT_LE(d.worst, 2) << cells[i].sprite << " at " << cells[i].at.x << ", " << cells[i].at.y;
    } else {
      EXPECT_LT(d.mean, 3.0) << cells[i].sprite << " at " << cells[i].at.x << ", " << cells[i].at.y;
    }
  }
  // Compares all the bytes of the screen, so frames taken from a filled cache must not vary at
  // all.
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Draw(scene, size).rgba, cached.rgba);
  EXPECT_EQ(renderer.pictureCache().nPlaced(), placed) << "drawn into the cache again";
}

/// A picture popping in or out is drawn scaled from its cell at rest, looking as the program draws it at
/// that scale within the blur of filtering, and nothing new goes into the cache.
TEST_F(UiRendererTest, APictureScaledByAnAnimationIsDrawnFromItsCellAtRest) {
  const glm::ivec2 size{540, 960};
  SceneObject& group = Node(scene, "Group", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 400.0f});
  SceneObject& icon = Node(scene, "Gear", group, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 300.0f});
  AddImage(icon, "icon_settings", BLUE);
  // The first frame draws it where it stands, waiting for no code the cache's framebuffer needs; the
  // second places it.
  Draw(scene, size);
  EXPECT_EQ(renderer.pictureCache().nPlaced(), 0u);
  Draw(scene, size);
  const std::size_t placed = renderer.pictureCache().nPlaced();
  EXPECT_EQ(placed, 1u);
  // The icon is 150 pixels wide at rest, so these scales make it from 7.5 to 168 pixels wide. The
  // last one brings it back to rest, which must not place it again either.
  for (const float k : {0.05f, 0.3f, 0.62f, 0.9f, 1.12f, 1.0f}) {
    group.localScale = glm::vec3(k);
    renderer.SetPicturesCached(false);
    const Pixels program = Draw(scene, size);
    renderer.SetPicturesCached(true);
    const Pixels cached = Draw(scene, size);
    const auto drawn = [](Rgba p) { return !Near(p, BG, 8); };
    // Compares where the two pictures lie and how large they are, which still works at sizes too
    // small for a pixel comparison.
    const Box a = program.Bounds(drawn);
    const Box b = cached.Bounds(drawn);
    ASSERT_FALSE(b.empty()) << k;
    EXPECT_NEAR(b.cx(), a.cx(), 1.0f) << k;
    EXPECT_NEAR(b.cy(), a.cy(), 1.0f) << k;
    EXPECT_NEAR(b.width(), a.width(), 2) << k;
    EXPECT_NEAR(b.height(), a.height(), 2) << k;
    // A few pixels across, the first frames of a pop in alias a little.
    if (k < 0.25f) continue;
    // Reached by all the scales but 0.05. The limit is on the mean, as a picture filtered from
    // another size has softer edges than one drawn at its own.
    const Difference d = Compare(program, cached, a, 2);
    EXPECT_LT(d.mean, 4.0) << k;
  }
  // The count has not moved through six scales: a scaled look does not get a cell of its own.
  EXPECT_EQ(renderer.pictureCache().nPlaced(), placed);
}

/// Every window size draws its pictures at its own size; what older sizes left is dropped to make room,
/// so the cache stays small however often the window changes.
TEST_F(UiRendererTest, EachWindowSizeHasItsPicturesAtItsSizeAndTheCacheStaysSmall) {
  const std::vector<std::string> pictures = {"icon_settings", "icon_shop",    "icon_coin",    "icon_restart",
                                             "icon_Twitter",  "icon_Youtube", "icon_sound_on"};
  std::vector<SceneObject*> objects;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const float x = 150.0f + 260.0f * static_cast<float>(i % 4);
    const float y = -150.0f - 260.0f * static_cast<float>(i / 4);
    SceneObject& o = Node(scene, "Cell" + std::to_string(i), canvas, {0.0f, 1.0f}, {x, y}, {170.0f, 170.0f});
    AddImage(o, pictures[i], i % 2 == 0 ? BLUE : Color::White());
    objects.push_back(&o);
  }
  for (int step = 0; step <= 24; ++step) {
    // 25 window sizes, from 1080 x 1920 down to 576 x 1032, each of them drawn once with the
    // cache.
    const glm::ivec2 size{1080 - 21 * step, 1920 - 37 * step};
    const Pixels cached = Draw(scene, size);
    EXPECT_LE(renderer.pictureCache().size(), 1024) << size.x << " x " << size.y;
    // The slower comparison with the uncached drawing is made at every sixth size only: steps 0,
    // 6, 12, 18 and 24.
    if (step % 6 != 0) continue;
    renderer.SetPicturesCached(false);
    const Pixels program = Draw(scene, size);
    renderer.SetPicturesCached(true);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Box box = PixelBox(*objects[i], size);
      EXPECT_LT(Compare(program, cached, box, box.width() / 4 + 2).mean, 3.0) << pictures[i] << " at " << size.x;
    }
  }
  // Seven pictures at 25 sizes could leave up to 175 cells if nothing were dropped; at most 28 may
  // remain.
  EXPECT_LE(renderer.pictureCache().nCells(), 4 * pictures.size());
}

TEST_F(UiRendererTest, AnUnknownSpriteDrawsAsARoundedRectangleAndIsReportedOnce) {
  SceneObject& o = Node(scene, "Mystery", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 400.0f});
  AddImage(o, "icon_nothing", ACCENT);
  Draw(scene, {540, 960});
  // Drawn twice on purpose, so that a message repeated every frame would be counted twice below.
  const Pixels pixels = Draw(scene, {540, 960});
  const std::string line = "UI: unknown sprite 'icon_nothing' on 'Mystery', drawn as a rounded rectangle";
  const auto lines = t.runtime.log().lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
  EXPECT_TRUE(Near(pixels.At(270, 480), ToRgba(ACCENT), 2));
  // The square covers columns 170 to 369 and rows 380 to 579, so this is one pixel in from its top
  // left corner, where a rectangle with square corners would show its colour.
  EXPECT_TRUE(IsBackground(pixels.At(171, 381))) << "the corner is rounded off";
}

// --- scaling to the window ---

TEST_F(UiRendererTest, TheCanvasScaledToAWindowOfHalfTheSizeGivesTheSamePictureAtHalfSize) {
  SceneObject& panel = Node(scene, "Panel", canvas, {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 900.0f});
  AddImage(panel, "rounded", PANEL);
  SceneObject& title = Node(scene, "Title", panel, {0.5f, 1.0f}, {0.0f, -120.0f}, {800.0f, 140.0f});
  AddLabel(title, "AREA COMPLETE", 84.0f, ACCENT);
  SceneObject& play = Node(scene, "Play", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {520.0f, 170.0f});
  AddImage(play, "button", ACCENT);
  AddLabel(Node(scene, "PlayText", play, {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 160.0f}), "NEXT", 72.0f);
  AddImage(Node(scene, "Coin", panel, {0.0f, 0.0f}, {140.0f, 140.0f}, {110.0f, 110.0f}), "icon_coin",
           {1.0f, 0.84f, 0.2f, 1.0f});
  AddImage(Node(scene, "Gear", panel, {1.0f, 0.0f}, {-140.0f, 140.0f}, {150.0f, 150.0f}), "icon_settings", BLUE);
  // AddImage returns the image, and the slider goes on the same object; the strip draws a handle
  // only with one.
  AddImage(Node(scene, "Hue", panel, {0.5f, 0.0f}, {0.0f, 140.0f}, {360.0f, 80.0f}), "hue_strip", Color::White())
      .sceneObject()
      .AddComponent<Slider>()
      .SetValueWithoutNotify(0.4f);

  const Pixels big = Draw(scene, {1080, 1920});
  const Pixels small = Draw(scene, {540, 960});
  Save("scaled_1080x1920.png", big);
  Save("scaled_540x960.png", small);
  // Averaging the large picture down gives what the small one should look like, without a stored
  // reference.
  const Pixels halved = big.Halved();
  ASSERT_EQ(halved.width, small.width);
  double total = 0.0;
  int far = 0;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      const Rgba a = halved.At(x, y), b = small.At(x, y);
      // The largest channel difference stands for the pixel, so one channel that is far off is not
      // hidden by two that match.
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      far += d > 48;
    }
  }
  // 518400 pixels, so at most about 2590 of them may differ strongly, which leaves room for the
  // edges of the letters.
  const double pixelsCount = static_cast<double>(small.width * small.height);
  // Glyphs rasterised at two sizes land a fraction of a pixel apart, so text edges may differ; the rest
  // must match.
  EXPECT_LT(total / pixelsCount, 1.0) << "mean difference per pixel";
  EXPECT_LT(far, static_cast<int>(pixelsCount * 0.005)) << "pixels that differ by more than a fifth";
}

// --- the game's own screens ---

TEST_F(UiRendererTest, TheGameScreensDrawTheirControls) {
  // The game gets a directory of its own below the test's, apart from the pictures saved beside
  // it.
  GameSession game(GameSession::Options::In(t.dataDir.path() / "game"));
  const glm::ivec2 size{1080, 1920};
  const Color sky{0.55f, 0.78f, 0.95f, 1.0f};
  // Draws the current state of the running game over a sky colour in place of the 3D scene.
  // IsBackground does not apply to these pictures, as it expects the other backdrop.
  auto shot = [&](const std::string& name) {
    const Pixels pixels = Draw(game.runtime().scene(), size, sky);
    Save(name, pixels);
    return pixels;
  };
  // Takes the middle column but a row just 6 pixels below the top edge, where the button's face
  // shows and its caption does not cover it.
  auto centerOf = [&](const char* name, const Pixels& pixels) {
    const SceneObject* o = game.runtime().scene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    const Box box = PixelBox(*o, size);
    return pixels.At(static_cast<int>(box.cx()), static_cast<int>(box.y0) + 6);
  };
  game.Frames(5);
  const Pixels menu = shot("screen_menu.png");
  EXPECT_TRUE(Near(centerOf("PlayButton", menu), ToRgba(ACCENT), 24));
  const SceneObject* title = game.runtime().scene().Find("Title");
  ASSERT_NE(title, nullptr);
  const Box titleBox = PixelBox(*title, size);
  // Counts only inside the title's own rectangle, so white elsewhere on the menu does not help.
  int nTitle = 0;
  for (int y = titleBox.y0; y <= titleBox.y1; ++y) {
    for (int x = titleBox.x0; x <= titleBox.x1; ++x) nTitle += IsWhite(menu.At(x, y));
  }
  EXPECT_GT(nTitle, 20000) << "the title's big white letters";

  ASSERT_TRUE(game.Press("SettingsButton"));
  game.RunFor(0.6f);
  shot("screen_settings.png");
  ASSERT_TRUE(game.Press("SettingsButton"));
  game.RunFor(0.4f);

  ASSERT_TRUE(game.Press("ShopButton"));
  game.RunFor(0.6f);
  shot("screen_shop.png");
  game.Back();
  game.RunFor(0.5f);

  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  game.RunFor(1.0f);
  // The place sampled after this still comes from the button's object, which stays in the scene
  // when the menu has gone; only its colour must no longer be there.
  const Pixels play = shot("screen_play.png");
  // The menu has gone: nothing of the play button's orange where it was.
  EXPECT_FALSE(Near(centerOf("PlayButton", play), ToRgba(ACCENT), 24));

  AutoPlayer bot(game, 1);
  bot.Play(1, 120.0f);
  // Gives the state up to a second to change; the picture is taken whether it did or not.
  game.RunUntil([&] { return game.logic().state != GameLogic::WAITING_FOR_PLAYER; }, 1.0f);
  shot("screen_after_stage.png");
}

// --- the glyph atlas ---

TEST(TextAtlasTest, GlyphsSitWhereSdlTtfPutsThemInAWholeLine) {
  TextAtlas atlas;
  const auto loaded = atlas.Load(TEST_FONT);
  ASSERT_TRUE(loaded) << loaded.error();
  const int bucket = TextAtlas::BucketFor(64.0f);
  const std::string text = "AVA Wajy, 1/7!";
  // Our layout's ink bounds, pen starting at 0 on the baseline (y up).
  // SDL_ttf's line rendering kerns with the font's kerning table, as the atlas's layout does.
  float x = 0.0f, inkX0 = 1e9f, inkX1 = -1e9f, inkTop = -1e9f, inkBottom = 1e9f, kerning = 0.0f;
  char32_t previous = 0;
  for (char32_t c : TextAtlas::DecodeUtf8(text)) {
    if (previous != 0) {
      // Kerning goes by the pair, so it is applied before the second glyph is placed. It is also
      // summed apart from the pen, to prove below that the text really has pairs that kern.
      kerning += atlas.Kerning(bucket, previous, c);
      x += atlas.Kerning(bucket, previous, c);
    }
    const TextAtlas::Glyph g = atlas.GetGlyph(bucket, c);
    // A space has no ink and only moves the pen; taking its empty box in could stretch the bounds.
    if (g.size.x > 0) {
      inkX0 = std::min(inkX0, x + g.bearing.x);
      inkX1 = std::max(inkX1, x + g.bearing.x + static_cast<float>(g.size.x));
      inkTop = std::max(inkTop, g.bearing.y);
      // With y up, a glyph hangs down from its bearing, so its lower edge is the bearing less its
      // height.
      inkBottom = std::min(inkBottom, g.bearing.y - static_cast<float>(g.size.y));
    }
    x += g.advance;
    previous = c;
  }
  // SDL_ttf's own rendering of the whole line: pen at 0, baseline at the ascent.
  ASSERT_EQ(TTF_Init(), 0);
  // Opened at the bucket's size, as both sides must rasterise at the same size to be compared
  // pixel by pixel.
  TTF_Font* font = TTF_OpenFont(TEST_FONT.c_str(), bucket);
  ASSERT_NE(font, nullptr);
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  ASSERT_NE(line, nullptr);
  // A fixed format, so that the top byte of each 32-bit pixel is certain to be its alpha.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
  Box ink;
  for (int y = 0; y < argb->h; ++y) {
    // Steps by the pitch in bytes, because a surface's rows may be longer than its width in
    // pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int px = 0; px < argb->w; ++px) {
      if ((row[px] >> 24) > 0) ink.Add(px, y);
    }
  }
  const float ascent = static_cast<float>(TTF_FontAscent(font));
  EXPECT_NEAR(inkX0, static_cast<float>(ink.x0), 1.0f);
  // The box names the last inked pixel, while the layout gives the edge after it, hence the + 1.
  EXPECT_NEAR(inkX1, static_cast<float>(ink.x1 + 1), 1.0f);
  // Turns rows counted from the surface's top into heights over the baseline: with an ascent of
  // 60, ink starting at row 14 has its top at 46.
  EXPECT_NEAR(inkTop, ascent - static_cast<float>(ink.y0), 1.0f);
  EXPECT_NEAR(inkBottom, ascent - static_cast<float>(ink.y1 + 1), 1.0f);
  int width = 0;
  TTF_SizeUTF8(font, text.c_str(), &width, nullptr);
  // If this failed, the text would not test kerning and the width check below would prove less.
  EXPECT_LT(kerning, 0.0f) << "AV, VA and Wa pull together";
  EXPECT_NEAR(atlas.LineWidth(bucket, TextAtlas::DecodeUtf8(text)), static_cast<float>(width), 1.0f);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  TTF_Quit();
}

TEST(TextAtlasTest, TheShippedFontDrawsEveryTranslatedTextAndAStandInForAnythingElse) {
  TextAtlas atlas;
  const auto loaded = atlas.Load(TEST_FONT);
  ASSERT_TRUE(loaded) << loaded.error();
  const int bucket = TextAtlas::BucketFor(64.0f);
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFont(TEST_FONT.c_str(), bucket);
  ASSERT_NE(font, nullptr);
  // Every character of every translation table, and every digit and sign a number or name may show.
  std::string texts;
  // Reads the tables from the directory itself, so a new language is checked without a change
  // here. The files are taken as raw text, with their keys and punctuation.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ISLE_SOURCE_ASSETS) + "/Locales")) {
    std::ifstream in(entry.path(), std::ios::binary);
    texts.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (char c = ' '; c <= '~'; ++c) texts.push_back(c);
  for (const char* sign : {"\u00d7", "\u2192", "\u2212", "\u00b2", "\u2026"}) texts += sign;
  for (char32_t c : TextAtlas::DecodeUtf8(texts)) {
    // Line ends and other control characters in the files have no glyph to look for.
    if (c < U' ') continue;
    EXPECT_NE(TTF_GlyphIsProvided32(font, c), 0) << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  // A character the font lacks is drawn as the question mark, never as nothing.
  ASSERT_EQ(TTF_GlyphIsProvided32(font, U'\u6f22'), 0);
  const TextAtlas::Glyph missing = atlas.GetGlyph(bucket, U'\u6f22');
  const TextAtlas::Glyph question = atlas.GetGlyph(bucket, U'?');
  EXPECT_GT(missing.size.x, 0);
  EXPECT_EQ(missing.texel, question.texel);
  TTF_CloseFont(font);
  TTF_Quit();
}

TEST(TextAtlasTest, GrowingKeepsEveryGlyphAlreadyPlaced) {
  TextAtlas atlas;
  const auto loaded = atlas.Load(TEST_FONT);
  ASSERT_TRUE(loaded) << loaded.error();
  const int first = TextAtlas::BucketFor(200.0f);
  const TextAtlas::Glyph g = atlas.GetGlyph(first, U'Q');
  ASSERT_GT(g.size.x, 0);
  // Copies a glyph's pixels out of the atlas. The row length is the atlas's present width, so it
  // works before and after growing although the same texel then has another index.
  auto block = [&](const TextAtlas::Glyph& glyph) {
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < glyph.size.y; ++y) {
      for (int x = 0; x < glyph.size.x; ++x) {
        texels.push_back(
            atlas.texels()[static_cast<std::size_t>((glyph.texel.y + y) * atlas.size().x + glyph.texel.x + x)]);
      }
    }
    return texels;
  };
  const std::vector<std::uint8_t> before = block(g);
  const std::size_t nBefore = atlas.glyphCount();
  // Big glyphs until the first page overflows.
  for (float px = 120.0f; atlas.size().x == TextAtlas::INITIAL_SIZE && px < 400.0f; px *= 1.12f) {
    // Fills the atlas with the whole alphabet at sizes 12 percent apart. The limit of 400 ends the
    // loop after at most 11 rounds, should the atlas not grow.
    for (char32_t c = U'A'; c <= U'Z'; ++c) atlas.GetGlyph(TextAtlas::BucketFor(px), c);
  }
  // Without growth, the comparisons below would pass without testing anything.
  ASSERT_GT(atlas.size().x, TextAtlas::INITIAL_SIZE);
  EXPECT_EQ(atlas.generation(), 0u);
  EXPECT_GT(atlas.glyphCount(), nBefore);
  const TextAtlas::Glyph again = atlas.GetGlyph(first, U'Q');
  EXPECT_EQ(again.texel, g.texel);
  // The position alone would not do: the pixels must have been carried over into the larger
  // texture as well.
  EXPECT_EQ(block(again), before);
}

TEST(TextAtlasTest, BucketsAreNeverMuchLargerThanTheTextAndCoverEverySize) {
  int previous = 0;
  for (float px = 1.0f; px < 600.0f; px += 0.5f) {
    const int bucket = TextAtlas::BucketFor(px);
    // Larger text must never get a smaller bucket than the size before it.
    EXPECT_GE(bucket, previous) << px;
    previous = bucket;
    if (px >= TextAtlas::MIN_BUCKET && px <= TextAtlas::MAX_BUCKET) {
      // The bucket may be at most 2 percent smaller than the text and 15 percent larger: for 100
      // pixels, between 98 and 115. Outside the bucket range this cannot hold, so it is not asked
      // there.
      EXPECT_GE(static_cast<float>(bucket), px * 0.98f) << px;
      EXPECT_LE(static_cast<float>(bucket), px * 1.15f) << px;
    }
  }
  EXPECT_EQ(TextAtlas::BucketFor(0.0f), TextAtlas::MIN_BUCKET);
  // Every ordered comparison with NaN is false, so a plain clamp need not catch it; the smallest
  // bucket is the agreed answer.
  EXPECT_EQ(TextAtlas::BucketFor(std::nanf("")), TextAtlas::MIN_BUCKET);
  EXPECT_EQ(TextAtlas::BucketFor(1e9f), TextAtlas::MAX_BUCKET);
}

TEST(TextAtlasTest, DecodesUtf8AndReplacesMalformedBytes) {
  // One sequence each of two, three and four bytes. C3 A9 makes 3 * 64 + 41 = 233, which is
  // U+00E9.
  EXPECT_EQ(TextAtlas::DecodeUtf8("x5 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"x5 \u00E9\u20AC\U0001F600");
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(TextAtlas::DecodeUtf8("a\xFF"
                                  "b"),
            U"a\uFFFDb");
  // A sequence cut off by the end of the text gives one replacement for each byte, not one for the
  // whole.
  EXPECT_EQ(TextAtlas::DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");
  // The bracket is not a continuation byte, so only the byte before it is replaced and the bracket
  // itself is kept.
  EXPECT_EQ(TextAtlas::DecodeUtf8("\xC3("), U"\uFFFD(");
}

}  // namespace
}  // namespace isle
