// "Prison" (chapter 6): the prison beyond the cell, with the camera door
// and the table of the searches. Every entry opens the first table search.
// The vampire's key opens the camera door ("m_camera_open"); the dialog
// behind it leads to the vampire guard, where the blood writing is then
// translated.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Prison : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The camera door's fade ended: the dialog behind it.
    void OnDoorFaded(TransformNode* door);

    bool IsCameraOpen() const { return cameraOpen_; }

private:
    void ShowSearchWay();
    bool ClickCamera(TransformNode* zone, TransformNode* held);
    bool OpenCamera(TransformNode* zone);

    bool cameraOpen_ = false;
};
