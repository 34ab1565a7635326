// The small drawn animation of the processing page, one per kind of work (clips 225 to 229).
#pragma once

#include <QTimer>
#include <QWidget>

namespace velmora::ui {

inline constexpr int CLIP_SAVE = 225;
inline constexpr int CLIP_SAVE_COMPRESSED = 226;
inline constexpr int CLIP_BURN = 227;
inline constexpr int CLIP_SCAN = 228;
inline constexpr int CLIP_BURN_COMPRESSED = 229;

class ProcessingAnimation : public QWidget {
  Q_OBJECT

 public:
  explicit ProcessingAnimation(QWidget* parent = nullptr);
  // Opens clip `clip` at its first frame and plays it; 0 shows nothing.
  void Open(int clip);
  // Plays from the frame shown, 255 times through its frames.
  void Play();
  // Stops at the frame shown.
  void Stop();
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Advance();
  QTimer timer_;
  int clip_ = 0;
  int frame_ = 0;
  int repetitions_ = 0;
};

}  // namespace velmora::ui
