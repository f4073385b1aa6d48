// Storage for the nodes and attributes of one document (CXmlNodePool).
//
// A parsed document is made of many small objects of two sizes, allocated in one burst and
// freed in one burst. Taking each from the general heap made malloc and free the larger
// part of a parse. The pool carves them out of big chunks instead and keeps freed blocks on
// a free list per size for the next node.
//
// Ownership does not change: CXmlElement and CXmlAttribute have class-level operator new
// and delete, so a std::unique_ptr still owns each node and frees it with a plain delete,
// wherever it came from. Every block carries, just before the object, the chunk it belongs
// to (null for a block taken from the general heap, as make_unique gives). A node may
// outlive its document or move to another one: a chunk that still holds live blocks when
// its pool goes away stays behind and is freed by its last block.
//
// Not thread-safe, like the document that owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class CXmlNodePool {
public:
    CXmlNodePool() = default;
    ~CXmlNodePool();
    CXmlNodePool(const CXmlNodePool&) = delete;
    CXmlNodePool& operator=(const CXmlNodePool&) = delete;

    // A block for an object of nBytes (alignment 8 at most). Throws std::bad_alloc.
    void* Allocate(std::size_t nBytes) {
        const std::size_t nClass = ClassOf(nBytes);
        if (nClass < kClasses) {
            if (FreeBlock* block = m_freeLists[nClass]) {
                m_freeLists[nClass] = block->pNext;
                ++HeaderOf(block)->nLive;
                return block;
            }
        }
        return AllocateSlow(nBytes);
    }
    // A block from the general heap, for objects made without a pool. Throws std::bad_alloc.
    static void* AllocateLoose(std::size_t nBytes);
    // Frees a block of nBytes made by either Allocate or AllocateLoose; null is allowed.
    static void Free(void* p, std::size_t nBytes) noexcept {
        if (p == nullptr) return;
        Chunk* chunk = HeaderOf(p);
        if (chunk != nullptr && chunk->pPool != nullptr) {
            // Blocks too large for a class never come from a chunk, so the class is in range.
            --chunk->nLive;
            FreeBlock*& list = chunk->pPool->m_freeLists[ClassOf(nBytes)];
            list = ::new (p) FreeBlock{list};
            return;
        }
        FreeElsewhere(p, chunk);
    }

private:
    // The head of each chunk; the blocks follow it.
    struct alignas(16) Chunk {
        CXmlNodePool* pPool;  // null once the pool is gone
        Chunk* pNext;
        std::size_t nLive;    // blocks handed out and not freed yet
    };
    struct FreeBlock {
        FreeBlock* pNext;
    };

    // Blocks are sized in steps of 8 bytes, header included; larger objects go to the heap.
    static constexpr std::size_t kGranule = 8;
    static constexpr std::size_t kMaxBlock = 256;
    static constexpr std::size_t kClasses = kMaxBlock / kGranule + 1;
    static std::size_t ClassOf(std::size_t nBytes) { return (nBytes + sizeof(void*) + kGranule - 1) / kGranule; }

    // The chunk pointer stored just before a block's object.
    static Chunk*& HeaderOf(void* p) { return static_cast<Chunk**>(p)[-1]; }

    void* AllocateSlow(std::size_t nBytes);
    // Free for a heap block or a block of a chunk whose pool is gone.
    static void FreeElsewhere(void* p, Chunk* chunk) noexcept;

    FreeBlock* m_freeLists[kClasses] = {};
    Chunk* m_pChunks = nullptr;             // every chunk of this pool, newest first
    unsigned char* m_pCursor = nullptr;     // unused space of the newest chunk
    unsigned char* m_pLimit = nullptr;
    std::size_t m_nNextChunkBytes = 8192;  // chunks grow as the document does
};
