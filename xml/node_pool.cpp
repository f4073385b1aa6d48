#include "xml/node_pool.h"

#include <new>

CXmlNodePool::~CXmlNodePool() {
    // Chunks that still hold nodes (taken out of the document, or the document node of a
    // tree that lives on) are left to their last block.
    for (Chunk* chunk = m_pChunks; chunk != nullptr;) {
        Chunk* next = chunk->pNext;
        if (chunk->nLive == 0)
            ::operator delete(chunk);
        else
            chunk->pPool = nullptr;
        chunk = next;
    }
}

void* CXmlNodePool::AllocateSlow(std::size_t nBytes) {
    const std::size_t nClass = ClassOf(nBytes);
    if (nClass >= kClasses) return AllocateLoose(nBytes);
    const std::size_t nBlock = nClass * kGranule;
    if (static_cast<std::size_t>(m_pLimit - m_pCursor) < nBlock) {
        // The rest of the old chunk stays unused: it is smaller than one block.
        void* memory = ::operator new(m_nNextChunkBytes);
        Chunk* chunk = ::new (memory) Chunk{this, m_pChunks, 0};
        m_pChunks = chunk;
        m_pCursor = static_cast<unsigned char*>(memory) + sizeof(Chunk);
        m_pLimit = static_cast<unsigned char*>(memory) + m_nNextChunkBytes;
        if (m_nNextChunkBytes < (std::size_t{1} << 20)) m_nNextChunkBytes *= 2;
    }
    unsigned char* block = m_pCursor;
    m_pCursor += nBlock;
    void* p = block + sizeof(Chunk*);
    HeaderOf(p) = m_pChunks;
    ++m_pChunks->nLive;
    return p;
}

void* CXmlNodePool::AllocateLoose(std::size_t nBytes) {
    void* p = static_cast<unsigned char*>(::operator new(nBytes + sizeof(Chunk*))) + sizeof(Chunk*);
    HeaderOf(p) = nullptr;
    return p;
}

void CXmlNodePool::FreeElsewhere(void* p, Chunk* chunk) noexcept {
    if (chunk == nullptr) {
        ::operator delete(static_cast<unsigned char*>(p) - sizeof(Chunk*));
        return;
    }
    if (--chunk->nLive == 0) ::operator delete(chunk);
}
