#pragma once

#include <cstdint>

class Instance;

// The machine's table of shared, reference-counted texts: signature texts,
// the names of registered natives and the texts of script String objects.
// Each pooled text also remembers the one String instance that carries it, so
// equal literals and conversions share one String object.
//
// The hash looks at two numbers only (the length and one signed byte), so many
// texts share a bucket; a bucket walk compares the stored hash before any
// bytes. Texts are equal when their lengths and bytes are. Owned by the
// machine; not safe for concurrent use.
class StringPool {
public:
    static constexpr int kBuckets = 1024;
    static constexpr int kNodesPerBlock = 1024;

    StringPool();
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // 0 for an empty text, length times the first byte below 4 bytes, length
    // times the fourth byte otherwise; bytes are signed and the product wraps
    // in 32 bits.
    static std::int32_t hash(const char* text, int length);
    // The bucket of a hash: its low 10 bits.
    static int bucketOf(std::int32_t hash) { return static_cast<int>(hash & (kBuckets - 1)); }

    // The pooled copy of an equal text with one more reference, or a new copy
    // with one reference and no String. Null for a null text or when the heap
    // cannot hold it.
    const char* add(const char* text, int length);
    const char* add(const char* text);
    // One reference less for the pooled text equal to text; at none the entry
    // and its copy go. Null and texts that are not pooled are ignored; the
    // entry's String is not touched.
    void release(const char* text);
    // The String remembered for the pooled text equal to text, or null.
    Instance* getString(const char* text) const;
    // The same for a text of length bytes.
    Instance* getString(const char* text, int length) const;
    // Remembers string for the pooled text equal to text (which must be
    // pooled; otherwise nothing happens).
    void setString(const char* text, Instance* string);
    void setString(const char* text, int length, Instance* string);

    // The references of the pooled text equal to text, 0 when it is not pooled.
    int references(const char* text) const;
    // The number of texts in a bucket (for tests of the spread).
    int bucketSize(int bucket) const;

private:
    struct Entry {
        char* text;
        int length;
        int references;
        Instance* string;
    };
    struct Node {
        std::int32_t hash;
        Entry* entry;
        Node* next;
    };
    // A bucket's own slot is its first node; further texts hang in its chain.
    struct Bucket {
        Node first;
        bool used;
    };
    struct NodeBlock {
        NodeBlock* next;
        Node nodes[kNodesPerBlock];
    };

    // The node holding a text equal to text, or null.
    Node* find(const char* text, int length, std::int32_t textHash) const;
    Node* takeNode();
    void giveNode(Node* node);

    Bucket* buckets;
    NodeBlock* blocks = nullptr;
    Node* freeNodes = nullptr;
};
