// The software device's render and texture stage states, its bound texture,
// transforms, viewport and vertex streams.
#include "platform/d3d/sw/Device.h"

#include "platform/base/Text.h"
#include "platform/d3d/sw/DeviceInternal.h"
#include "platform/sys/Diag.h"

namespace platform::d3d::sw {

// ---- states ----

Result SwDevice::SetRenderState(RenderState state, uint32_t value) {
    // The log and the counter come before the range check, so a rejected call is recorded and
    // counted as a state change too.
    Log(Call::SetRenderState, state, value);
    ++stats_.stateChanges;
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    // Nothing in this switch rejects a value. A bad one is reported, then stored as given and
    // answered with S_OK, so GetRenderState returns exactly what was set and code reading rs_ must
    // cope with values out of range.
    switch (state) {
        case D3DRS_SRCBLEND:
            if (!ValidBlend(value)) LogInvalidOnce(state, value, "SRCBLEND", "ONE");
            break;
        case D3DRS_DESTBLEND:
            if (!ValidBlend(value)) LogInvalidOnce(state, value, "DESTBLEND", "ZERO");
            break;
        case D3DRS_ZFUNC:
        case D3DRS_ALPHAFUNC:
            if (!ValidCmp(value)) LogInvalidOnce(state, value, state == D3DRS_ZFUNC ? "ZFUNC" : "ALPHAFUNC", "ALWAYS");
            break;
        case D3DRS_CULLMODE:
            // Tested at both ends because D3DCULL_NONE is 1: a value of 0 is invalid here, not "no
            // culling".
            if (value < D3DCULL_NONE || value > D3DCULL_CCW) LogInvalidOnce(state, value, "CULLMODE", "NONE");
            break;
        default: break;
    }
    rs_[state] = value;
    return S_OK;
}

Result SwDevice::GetRenderState(RenderState state, uint32_t* value) {
    if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = rs_[state];
    return S_OK;
}

Result SwDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
    Log(Call::SetTextureStageState, stage, type, value);
    ++stats_.stateChanges;
    if (stage >= kMaxStages || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    // Render states report under their plain number, so stage states are shifted by 0x100 to keep
    // the two apart: type 1 reports as 0x101. The stage is not part of the number, so the same bad
    // value on two stages reports alike.
    uint32_t kind = 0x100 + type;
    switch (type) {
        case D3DTSS_COLOROP:
        case D3DTSS_ALPHAOP:
            if (!ValidOp(value)) LogInvalidOnce(kind, value, type == D3DTSS_COLOROP ? "COLOROP" : "ALPHAOP", "DISABLE");
            break;
        case D3DTSS_COLORARG1:
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG1:
        case D3DTSS_ALPHAARG2:
            if (!ValidArg(value)) LogInvalidOnce(kind, value, "texture argument", "CURRENT");
            break;
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
            if (!ValidAddress(value)) LogInvalidOnce(kind, value, "texture address mode", "WRAP");
            break;
        case D3DTSS_MAGFILTER:
        case D3DTSS_MINFILTER:
        case D3DTSS_MIPFILTER:
            if (value > D3DTEXF_LINEAR) LogInvalidOnce(kind, value, "texture filter", "LINEAR");
            break;
        case D3DTSS_TEXCOORDINDEX:
            if (value >= kMaxStages) LogInvalidOnce(kind, value, "TEXCOORDINDEX", "0");
            break;
        default: break;
    }
    // Stored even when reported above, as in SetRenderState.
    tss_[stage][type] = value;
    return S_OK;
}

Result SwDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) {
    if (stage >= kMaxStages || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = tss_[stage][type];
    return S_OK;
}

Result SwDevice::SetTexture(uint32_t stage, Texture* texture) {
    Log(Call::SetTexture, stage, 0, 0, 0, 0, texture);
    ++stats_.stateChanges;
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    SwTexture* t = nullptr;
    if (texture) {
        t = dynamic_cast<SwTexture*>(texture);
        // A texture of another implementation is refused before the slot is touched, so the old
        // binding stays.
        if (!t) return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is released. When the same texture is set
        // again and the slot holds its last reference, the other order would destroy it before it
        // is stored.
        t->AddRef();
    }
    SafeRelease(textures_[stage]);
    textures_[stage] = t;
    return S_OK;
}

Result SwDevice::GetTexture(uint32_t stage, Texture** texture) {
    if (stage >= kMaxStages || !texture) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    // The caller owns this reference and must release it. An empty slot answers null with S_OK.
    if (*texture) (*texture)->AddRef();
    return S_OK;
}

Result SwDevice::SetTransform(TransformState state, const Matrix* matrix) {
    Log(Call::SetTransform, state);
    if (state > D3DTS_PROJECTION || !matrix) return D3DERR_INVALIDCALL;
    transforms_[state] = *matrix;
    return S_OK;
}

Result SwDevice::GetTransform(TransformState state, Matrix* matrix) {
    if (state > D3DTS_PROJECTION || !matrix) return D3DERR_INVALIDCALL;
    *matrix = transforms_[state];
    return S_OK;
}

Result SwDevice::SetViewport(const Viewport* vp) {
    // Tested before the log, which reads the fields: a null viewport leaves no log entry.
    if (!vp) return D3DERR_INVALIDCALL;
    Log(Call::SetViewport, vp->x, vp->y, vp->width, vp->height);
    const PixelStore& t = *target_->Store();
    // The sums are taken in 64 bits because 32 would wrap: x = 0xFFFFFFFF with width 2 would give
    // 1 and pass. The bounds are those of the current target, and SetRenderTarget resets the
    // viewport, so a caller sets the target first.
    if (uint64_t(vp->x) + vp->width > uint64_t(t.width) || uint64_t(vp->y) + vp->height > uint64_t(t.height) ||
        vp->width == 0 || vp->height == 0)
        return D3DERR_INVALIDCALL;
    viewport_ = *vp;
    return S_OK;
}

Result SwDevice::GetViewport(Viewport* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = viewport_;
    return S_OK;
}

Result SwDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    Log(Call::SetStreamSource, stream, stride, 0, 0, 0, buffer);
    if (stream != 0) return D3DERR_INVALIDCALL;
    SwVertexBuffer* b = nullptr;
    if (buffer) {
        b = dynamic_cast<SwVertexBuffer*>(buffer);
        if (!b) return D3DERR_INVALIDCALL;
        // Referenced before the old buffer is released, for the reason given in SetTexture.
        b->AddRef();
    }
    SafeRelease(stream_);
    stream_ = b;
    // Taken unchecked, and replaced even when a null buffer unbinds the stream.
    stride_ = stride;
    return S_OK;
}

Result SwDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    Log(Call::SetIndices, baseVertexIndex, 0, 0, 0, 0, buffer);
    SwIndexBuffer* b = nullptr;
    if (buffer) {
        b = dynamic_cast<SwIndexBuffer*>(buffer);
        if (!b) return D3DERR_INVALIDCALL;
        b->AddRef();
    }
    SafeRelease(indices_);
    indices_ = b;
    // Stored with the buffer, so each call replaces both; a failed cast above leaves both as they
    // were.
    baseVertex_ = baseVertexIndex;
    return S_OK;
}

Result SwDevice::SetVertexShader(uint32_t fvf) {
    Log(Call::SetVertexShader, fvf);
    // Any value is accepted, including layouts for which FvfSize answers 0.
    fvf_ = fvf;
    return S_OK;
}

}  // namespace platform::d3d::sw
