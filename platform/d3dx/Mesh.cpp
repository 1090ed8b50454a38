/*
 * Keeps a triangle mesh in a device vertex buffer and index buffer, plus one attribute per face in
 * ordinary memory. Creation makes both buffers or hands out no mesh. OptimizeInplace groups the
 * faces by attribute and records the groups in a table, which DrawSubset uses to find its faces.
 * Locking the indices or attributes empties that table, and DrawSubset then searches the
 * attributes for runs instead. GenerateAdjacency only reads the buffers, and its result can be
 * passed to OptimizeInplace to be renumbered.
 */
#include "platform/d3dx/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>

namespace platform::d3dx {

using d3d::D3DERR_INVALIDCALL;

const Guid IID_Mesh = {0x5B0C2E81, 0x8D1A, 0x4F3C, {0xA2, 0x55, 0x0C, 0x6E, 0x91, 0x3B, 0x7D, 0x02}};

namespace {

// Indices then run from 0 to 65534 at most, so each fits in 16 bits.
constexpr uint32_t kMaxVertices = 65535;
// Three 16-bit indices per face in one buffer.
constexpr uint32_t kMaxFaces = 0xFFFFFFFFu / 6;

template <class T>
void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Each option is a pattern of several bits and must be present in full; one bit of it alone
// selects the default pool. If both patterns are set, MANAGED wins.
d3d::Pool PoolOf(uint32_t options) {
    if ((options & D3DXMESH_MANAGED) == D3DXMESH_MANAGED) return d3d::D3DPOOL_MANAGED;
    if ((options & D3DXMESH_SYSTEMMEM) == D3DXMESH_SYSTEMMEM) return d3d::D3DPOOL_SYSTEMMEM;
    return d3d::D3DPOOL_DEFAULT;
}

}  // namespace

// The output is cleared before the other checks, so a failure leaves it null. If a buffer cannot
// be made, the new mesh is given up through Release and the buffer's own error is returned.
Result CreateMeshFVF(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf, d3d::Device* device,
                     Mesh** mesh) {
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (!device || faces == 0 || vertices == 0 || vertices > kMaxVertices || faces > kMaxFaces) return D3DERR_INVALIDCALL;
    if (options & D3DXMESH_32BIT) return D3DERR_INVALIDCALL;
    // A zero size marks a format that cannot be used; refusing it here also keeps the stride
    // nonzero.
    if (d3d::FvfSize(fvf) == 0) return D3DERR_INVALIDCALL;
    auto* made = new Mesh(device, faces, vertices, options, fvf);
    const Result r = made->CreateBuffers();
    if (Failed(r)) {
        made->Release();
        return r;
    }
    *mesh = made;
    return S_OK;
}

// Holds a reference to the device for the life of the mesh. All attributes start at 0, so every
// face belongs to subset 0 until the caller writes others.
Mesh::Mesh(d3d::Device* device, uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf)
    : device_(device),
      attributes_(faces, 0),
      faces_(faces),
      vertices_(vertices),
      options_(options),
      fvf_(fvf),
      stride_(d3d::FvfSize(fvf)) {
    device_->AddRef();
}

// The device goes last so that it is still held while the buffers are released. Either buffer may
// be null if creation failed halfway.
Mesh::~Mesh() {
    SafeRelease(vertexBuffer_);
    SafeRelease(indexBuffer_);
    device_->Release();
}

// A failed pointer is set back to null so that the destructor skips it. If only the index buffer
// fails, the vertex buffer stays set and the destructor releases it.
Result Mesh::CreateBuffers() {
    const d3d::Pool pool = PoolOf(options_);
    Result r = device_->CreateVertexBuffer(vertices_ * stride_, 0, fvf_, pool, &vertexBuffer_);
    if (Failed(r)) {
        vertexBuffer_ = nullptr;
        return r;
    }
    r = device_->CreateIndexBuffer(faces_ * 3 * sizeof(uint16_t), 0, d3d::D3DFMT_INDEX16, pool, &indexBuffer_);
    if (Failed(r)) {
        indexBuffer_ = nullptr;
        return r;
    }
    return S_OK;
}

Result Mesh::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Mesh || iid == IID_Unknown) {
        AddRef();
        *out = static_cast<Unknown*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

Result Mesh::GetDevice(d3d::Device** device) {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return S_OK;
}

// ---- locks ----

Result Mesh::LockVertexBuffer(uint32_t flags, uint8_t** data) {
    if (!data) return D3DERR_INVALIDCALL;
    const Result r = vertexBuffer_->Lock(0, 0, data, flags);
    // The flag is set only when the lock succeeds; OptimizeInplace refuses to run while it is set.
    if (Succeeded(r)) vertexLocked_ = true;
    return r;
}

Result Mesh::UnlockVertexBuffer() {
    vertexLocked_ = false;
    return vertexBuffer_->Unlock();
}

Result Mesh::LockIndexBuffer(uint32_t flags, uint16_t** data) {
    if (!data) return D3DERR_INVALIDCALL;
    uint8_t* bytes = nullptr;
    const Result r = indexBuffer_->Lock(0, 0, &bytes, flags);
    if (Failed(r)) return r;
    *data = reinterpret_cast<uint16_t*>(bytes);
    indexLocked_ = true;
    // The caller may now change indices, which would make the vertex ranges in the table wrong. A
    // failed lock returns earlier and keeps the table.
    table_.clear();
    return r;
}

Result Mesh::UnlockIndexBuffer() {
    indexLocked_ = false;
    return indexBuffer_->Unlock();
}

// No device buffer is involved: the pointer leads straight into the attribute vector, whose size
// stays fixed after construction.
Result Mesh::LockAttributeBuffer(uint32_t, uint32_t** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    attributeLocked_ = true;
    table_.clear();
    return S_OK;
}

Result Mesh::UnlockAttributeBuffer() {
    attributeLocked_ = false;
    return S_OK;
}

// ---- adjacency and sorting ----

Result Mesh::GenerateAdjacency(float epsilon, uint32_t* adjacency) {
    // Written as a negated comparison so that a NaN epsilon is refused along with negative ones.
    if (!adjacency || !(epsilon >= 0.0f)) return D3DERR_INVALIDCALL;
    uint8_t* vertexBytes = nullptr;
    uint8_t* indexBytes = nullptr;
    // Locks the buffers directly instead of through the mesh's own lock methods, so the attribute
    // table and the lock flags stay as they are.
    if (Failed(vertexBuffer_->Lock(0, 0, &vertexBytes, d3d::D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    if (Failed(indexBuffer_->Lock(0, 0, &indexBytes, d3d::D3DLOCK_READONLY))) {
        vertexBuffer_->Unlock();
        return D3DERR_INVALIDCALL;
    }
    using Point = std::array<float, 3>;
    std::vector<Point> points(vertices_);
    // The position is taken from the first 12 bytes of each vertex, as three floats.
    for (uint32_t v = 0; v < vertices_; ++v) std::memcpy(points[v].data(), vertexBytes + size_t(v) * stride_, 12);
    std::vector<uint16_t> indices(size_t(faces_) * 3);
    std::memcpy(indices.data(), indexBytes, indices.size() * sizeof(uint16_t));
    indexBuffer_->Unlock();
    vertexBuffer_->Unlock();

    // Point representatives: each vertex joins the lowest-numbered earlier
    // representative within epsilon, else stands for itself. Two
    // representatives are never within epsilon of each other, so with cells
    // epsilon wide each cell holds at most one and a vertex looks at the 27
    // cells around it; epsilon 0 looks positions up exactly.
    std::vector<uint32_t> rep(vertices_);
    std::map<Point, uint32_t> exact;
    std::map<std::array<int64_t, 3>, uint32_t> cells;
    auto cellOf = [epsilon](const Point& p) {
        std::array<int64_t, 3> c;
        // floor keeps cells equally wide across zero: with epsilon 0.5, 1.2 falls in cell 2 and
        // -0.1 in cell -1. The clamp keeps infinite or huge quotients within what the integer cast
        // can hold.
        for (int i = 0; i < 3; ++i) c[i] = static_cast<int64_t>(std::clamp(std::floor(double(p[i]) / epsilon), -1e15, 1e15));
        return c;
    };
    for (uint32_t v = 0; v < vertices_; ++v) {
        rep[v] = v;
        const Point& p = points[v];
        // A NaN position stays its own point. It must not enter the maps, since NaN breaks the
        // ordering of their keys.
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
        if (epsilon == 0.0f) {
            // emplace leaves an existing entry alone and returns it, so equal positions all get
            // the lowest vertex number.
            rep[v] = exact.emplace(p, v).first->second;
            continue;
        }
        const std::array<int64_t, 3> c = cellOf(p);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    // rep[v] starts at v and only ever drops, so the lowest matching
                    // representative wins whatever the order of the cells.
                    if (it == cells.end() || it->second >= rep[v]) continue;
                    const Point& q = points[it->second];
                    if (std::fabs(q[0] - p[0]) <= epsilon && std::fabs(q[1] - p[1]) <= epsilon &&
                        std::fabs(q[2] - p[2]) <= epsilon)
                        rep[v] = it->second;
                }
        // Only representatives are entered, so closeness does not chain. With epsilon 1 and x = 0,
        // 0.8 and 1.6, vertex 1 joins vertex 0, but vertex 2 stays separate because it is 1.6 away
        // from vertex 0.
        if (rep[v] == v) cells.emplace(c, v);
    }

    // Edges between representatives -> the faces that have them, in face order.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> edges;
    // Ordering the two ends lets faces match whichever way each runs along the edge: (5, 2) and
    // (2, 5) both give (2, 5).
    auto key = [&](uint32_t face, int e) {
        const uint32_t a = rep[indices[size_t(face) * 3 + e]], b = rep[indices[size_t(face) * 3 + (e + 1) % 3]];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (uint32_t f = 0; f < faces_; ++f)
        for (int e = 0; e < 3; ++e) {
            std::vector<uint32_t>& list = edges[key(f, e)];
            // A face with two corners at one point can produce the same edge twice. Faces arrive
            // in ascending order, so comparing with the last entry is enough to list it once.
            if (list.empty() || list.back() != f) list.push_back(f);
        }
    for (uint32_t f = 0; f < faces_; ++f) {
        for (int e = 0; e < 3; ++e) {
            uint32_t neighbour = kNoNeighbour;
            const auto k = key(f, e);
            // An edge whose ends fall on one point has no length and gets no neighbour.
            if (k.first != k.second) {
                // If faces 1, 4 and 7 share an edge, face 1 gets 4, while 4 and 7 both get 1.
                for (uint32_t g : edges[k])
                    if (g != f) {
                        neighbour = g;
                        break;
                    }
            }
            adjacency[size_t(f) * 3 + e] = neighbour;
        }
    }
    return S_OK;
}

// Indices 4, 9, 6 give a minimum of 4 and a count of 6, covering 4 to 9 including the unused
// numbers between. A count of zero gives 0 and 0.
void Mesh::IndexRange(const uint16_t* indices, uint32_t first, uint32_t count, uint32_t* minIndex,
                      uint32_t* numVertices) const {
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (size_t i = size_t(first) * 3; i < (size_t(first) + count) * 3; ++i) {
        lo = std::min<uint32_t>(lo, indices[i]);
        hi = std::max<uint32_t>(hi, indices[i]);
    }
    *minIndex = count ? lo : 0;
    *numVertices = count ? hi - lo + 1 : 0;
}

// Without a sorting flag the face order stays as it was, but the table is still emptied and the
// requested outputs are still filled.
Result Mesh::OptimizeInplace(uint32_t flags, const uint32_t* adjacencyIn, uint32_t* adjacencyOut, uint32_t* faceRemap,
                             uint32_t* vertexRemap) {
    if (vertexLocked_ || indexLocked_ || attributeLocked_) return D3DERR_INVALIDCALL;
    if (adjacencyOut && !adjacencyIn) return D3DERR_INVALIDCALL;

    // order[new face] = old face.
    std::vector<uint32_t> order(faces_);
    std::iota(order.begin(), order.end(), 0u);
    const bool sort = (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE)) != 0;
    // Attributes 1, 0, 1, 0 give the order 1, 3, 0, 2; the stable sort keeps equal faces in their
    // earlier order.
    if (sort)
        std::stable_sort(order.begin(), order.end(),
                         [this](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });

    uint8_t* bytes = nullptr;
    if (Failed(indexBuffer_->Lock(0, 0, &bytes, 0))) return D3DERR_INVALIDCALL;
    auto* indices = reinterpret_cast<uint16_t*>(bytes);
    // Faces are gathered from copies, because writing in place would overwrite faces that are
    // still to be moved.
    std::vector<uint16_t> oldIndices(indices, indices + size_t(faces_) * 3);
    std::vector<uint32_t> oldAttributes = attributes_;
    for (uint32_t f = 0; f < faces_; ++f) {
        std::memcpy(indices + size_t(f) * 3, oldIndices.data() + size_t(order[f]) * 3, 3 * sizeof(uint16_t));
        attributes_[f] = oldAttributes[order[f]];
    }

    table_.clear();
    if (sort) {
        // Equal attributes are now adjacent, so each run becomes one table entry: 0, 0, 1, 1 gives
        // faces 0 to 1 and faces 2 to 3. The index buffer must stay locked until here, as
        // IndexRange reads the reordered indices.
        for (uint32_t f = 0; f < faces_;) {
            uint32_t end = f;
            while (end < faces_ && attributes_[end] == attributes_[f]) ++end;
            AttributeRange range;
            range.attribId = attributes_[f];
            range.faceStart = f;
            range.faceCount = end - f;
            IndexRange(indices, range.faceStart, range.faceCount, &range.vertexStart, &range.vertexCount);
            table_.push_back(range);
            f = end;
        }
    }
    indexBuffer_->Unlock();

    if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
    if (vertexRemap) std::iota(vertexRemap, vertexRemap + vertices_, 0u);
    if (adjacencyOut) {
        std::vector<uint32_t> newIndex(faces_);
        // Inverts the order, because adjacency entries name old faces: order 1, 3, 0, 2 gives
        // newIndex 2, 0, 3, 1.
        for (uint32_t f = 0; f < faces_; ++f) newIndex[order[f]] = f;
        std::vector<uint32_t> in(adjacencyIn, adjacencyIn + size_t(faces_) * 3);  // in and out may be one array
        for (uint32_t f = 0; f < faces_; ++f)
            for (int e = 0; e < 3; ++e) {
                const uint32_t old = in[size_t(order[f]) * 3 + e];
                // Rows move with their face and the values are renumbered. Any value that is not a
                // face number, kNoNeighbour included, comes out as kNoNeighbour.
                adjacencyOut[size_t(f) * 3 + e] = old < faces_ ? newIndex[old] : kNoNeighbour;
            }
    }
    return S_OK;
}

// The incoming value of size is not read, so the array must have room for the whole table; a first
// call with a null table tells how much.
Result Mesh::GetAttributeTable(AttributeRange* table, uint32_t* size) const {
    if (!size) return D3DERR_INVALIDCALL;
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = static_cast<uint32_t>(table_.size());
    return S_OK;
}

// ---- drawing ----

Result Mesh::DrawFaces(uint32_t first, uint32_t count, uint32_t minIndex, uint32_t numVertices) {
    // The draw call wants a first index, not a first face, hence the factor of three.
    return device_->DrawIndexedPrimitive(d3d::D3DPT_TRIANGLELIST, minIndex, numVertices, first * 3, count);
}

Result Mesh::DrawSubset(uint32_t attribId) {
    device_->SetStreamSource(0, vertexBuffer_, stride_);
    device_->SetIndices(indexBuffer_, 0);
    device_->SetVertexShader(fvf_);
    if (!table_.empty()) {
        // The stored vertex range is passed along, so no index has to be read again.
        for (const AttributeRange& range : table_) {
            if (range.attribId != attribId) continue;
            const Result r = DrawFaces(range.faceStart, range.faceCount, range.vertexStart, range.vertexCount);
            if (Failed(r)) return r;
        }
        return S_OK;
    }
    uint8_t* bytes = nullptr;
    if (Failed(indexBuffer_->Lock(0, 0, &bytes, d3d::D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    // The indices are copied so that the buffer is unlocked before any draw uses it.
    const std::vector<uint16_t> indices(reinterpret_cast<uint16_t*>(bytes),
                                        reinterpret_cast<uint16_t*>(bytes) + size_t(faces_) * 3);
    indexBuffer_->Unlock();
    // With attributes 0, 1, 1, 0, 1, subset 1 takes two draws: faces 1 to 2, then face 4. The
    // first failed draw ends the loop, and earlier runs stay drawn.
    for (uint32_t f = 0; f < faces_;) {
        if (attributes_[f] != attribId) {
            ++f;
            continue;
        }
        uint32_t end = f;
        while (end < faces_ && attributes_[end] == attribId) ++end;
        uint32_t minIndex = 0, numVertices = 0;
        IndexRange(indices.data(), f, end - f, &minIndex, &numVertices);
        const Result r = DrawFaces(f, end - f, minIndex, numVertices);
        if (Failed(r)) return r;
        f = end;
    }
    return S_OK;
}

}  // namespace platform::d3dx
