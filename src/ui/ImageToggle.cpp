/*
 * Wires the button on the same object to flip the stored state; the picture and state change
 * before onToggle is raised, so listeners reading isOn() get the new value.
 */
#include "ui/ImageToggle.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace isle {

void ImageToggle::OnStart() {
  if (auto* button = GetComponent<Button>()) {
    button->onClick.AddListener([self = handle<ImageToggle>()] {
      if (ImageToggle* toggle = self.Get()) toggle->OnClick();
    });
  }
}

void ImageToggle::SetIsOn(bool value) {
  if (auto* image = GetComponent<Image>()) image->sprite = value ? spriteOn : spriteOff;
  _isOn = value;
}

void ImageToggle::OnClick() {
  SetIsOn(!isOn());
  onToggle.Invoke(isOn());
}

}  // namespace isle
