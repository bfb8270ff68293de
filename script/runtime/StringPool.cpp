/*
 * Keeps one copy of each distinct text in a chained hash table and counts its references. Adding,
 * releasing and looking up all hash the text and search its bucket first; a new copy is made when
 * that search fails. The first text of a bucket lives in the bucket array, later ones in nodes cut
 * from blocks and recycled through a free list. The blocks themselves stay until the pool is
 * destroyed. Without a bucket array, additions return null and lookups find nothing.
 */
#include "script/runtime/StringPool.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"

#include <cstring>

namespace {

// The library's length: pooled texts run to thousands of bytes.
int text_length(const char* text) {
    return static_cast<int>(std::strlen(text));
}

void free_entry(void* entry, char* text) {
    // A String object names its text by token; the token dies with the text.
    sys_token_drop(text);
    sys_free(text);
    sys_free(entry);
}

} // namespace

StringPool::StringPool() {
    buckets = static_cast<Bucket*>(sys_alloc(kBuckets * static_cast<int>(sizeof(Bucket))));
    if (buckets != nullptr) {
        // Zeroing clears the used flags, which is what marks the buckets as empty.
        sys_zero(buckets, kBuckets * sizeof(Bucket));
    }
}

StringPool::~StringPool() {
    if (buckets != nullptr) {
        for (int i = 0; i < kBuckets; ++i) {
            if (!buckets[i].used) {
                continue;
            }
            // Nodes stay readable during this walk: they sit in the bucket array or in a block,
            // and both are freed after it.
            for (Node* node = &buckets[i].first; node != nullptr; node = node->next) {
                free_entry(node->entry, node->entry->text);
            }
        }
    }
    sys_free(buckets);
    while (blocks != nullptr) {
        NodeBlock* next = blocks->next;
        sys_free(blocks);
        blocks = next;
    }
}

std::int32_t StringPool::hash(const char* text, int length) {
    if (length <= 0) {
        return 0;
    }
    // Signed bytes whatever the signedness of char; the product wraps.
    auto byte = static_cast<std::int8_t>(text[length < 4 ? 0 : 3]);
    // For "Fire" this is 4 * 101 = 404. Unsigned arithmetic is used because overflow of a signed
    // product would be undefined.
    std::uint32_t product =
        static_cast<std::uint32_t>(length) * static_cast<std::uint32_t>(static_cast<int>(byte));
    return static_cast<std::int32_t>(product);
}

StringPool::Node* StringPool::find(const char* text, int length, std::int32_t textHash) const {
    if (buckets == nullptr) {
        return nullptr;
    }
    // A negative hash still lands in 0 to 1023, because the mask clears the sign bit: -1 gives
    // 1023.
    const Bucket& bucket = buckets[bucketOf(textHash)];
    if (!bucket.used) {
        return nullptr;
    }
    for (const Node* node = &bucket.first; node != nullptr; node = node->next) {
        // The length is compared before the bytes, so memcmp does not read past the pooled copy.
        const Entry* entry = node->entry;
        // The pooled copy itself needs no comparison of its bytes.
        if (node->hash == textHash && entry->length == length &&
            (entry->text == text ||
             std::memcmp(entry->text, text, static_cast<unsigned>(length)) == 0)) {
            return const_cast<Node*>(node);
        }
    }
    return nullptr;
}

StringPool::Node* StringPool::takeNode() {
    if (freeNodes == nullptr) {
        auto* block = static_cast<NodeBlock*>(sys_alloc(static_cast<int>(sizeof(NodeBlock))));
        if (block == nullptr) {
            return nullptr;
        }
        block->next = blocks;
        blocks = block;
        // giveNode puts each node at the front, so the last node of a block is handed out first.
        for (int i = 0; i < kNodesPerBlock; ++i) {
            giveNode(&block->nodes[i]);
        }
    }
    Node* node = freeNodes;
    freeNodes = node->next;
    return node;
}

void StringPool::giveNode(Node* node) {
    node->entry = nullptr;
    node->next = freeNodes;
    freeNodes = node;
}

const char* StringPool::add(const char* text, int length) {
    if (text == nullptr || length < 0 || buckets == nullptr) {
        return nullptr;
    }
    std::int32_t textHash = hash(text, length);
    // Equal texts get the same pointer back, which lets Signature::sameText compare addresses.
    if (Node* found = find(text, length, textHash)) {
        ++found->entry->references;
        return found->entry->text;
    }
    auto* entry = static_cast<Entry*>(sys_alloc(static_cast<int>(sizeof(Entry))));
    char* copy = static_cast<char*>(sys_alloc(length + 1));
    if (entry == nullptr || copy == nullptr) {
        free_entry(entry, copy);
        return nullptr;
    }
    if (length > 0) {
        std::memcpy(copy, text, static_cast<unsigned>(length));
    }
    // The terminator is not part of the stored length, hence the extra byte allocated above.
    copy[length] = 0;
    *entry = Entry{copy, length, 1, nullptr};

    Bucket& bucket = buckets[bucketOf(textHash)];
    if (!bucket.used) {
        bucket.first = Node{textHash, entry, nullptr};
        bucket.used = true;
        return copy;
    }
    // Directly after the bucket's own text.
    Node* node = takeNode();
    // Nothing is linked yet, so giving up here leaves the table as it was.
    if (node == nullptr) {
        free_entry(entry, copy);
        return nullptr;
    }
    *node = Node{textHash, entry, bucket.first.next};
    // Texts A, B and C added to one bucket end up in the order A, C, B.
    bucket.first.next = node;
    return copy;
}

const char* StringPool::add(const char* text) {
    return text == nullptr ? nullptr : add(text, text_length(text));
}

void StringPool::release(const char* text) {
    if (text == nullptr || buckets == nullptr) {
        return;
    }
    int length = text_length(text);
    std::int32_t textHash = hash(text, length);
    Node* node = find(text, length, textHash);
    if (node == nullptr) {
        return;
    }
    Entry* entry = node->entry;
    // At the last reference the caller's pointer may be the pooled copy itself, and it must not be
    // used after this call.
    if (--entry->references > 0) {
        return;
    }
    Bucket& bucket = buckets[bucketOf(textHash)];
    // This slot is part of the bucket array and can't go on the free list; the chain node copied
    // into it goes there instead.
    if (node == &bucket.first) {
        // The first chain node moves into the bucket's own slot.
        if (Node* moved = bucket.first.next) {
            bucket.first = *moved;
            // Must follow the copy, since giveNode overwrites the node's entry and next.
            giveNode(moved);
        } else {
            bucket.first = Node{0, nullptr, nullptr};
            bucket.used = false;
        }
    } else {
        // Links run forward only, so the predecessor is searched for. The walk ends because find
        // took the node from this same chain.
        Node* before = &bucket.first;
        while (before->next != node) {
            before = before->next;
        }
        before->next = node->next;
        giveNode(node);
    }
    // The node no longer leads to the entry, so the pointer taken before unlinking is used.
    free_entry(entry, entry->text);
}

Instance* StringPool::getString(const char* text) const {
    return text != nullptr ? getString(text, text_length(text)) : nullptr;
}

Instance* StringPool::getString(const char* text, int length) const {
    if (text == nullptr) {
        return nullptr;
    }
    Node* node = find(text, length, hash(text, length));
    // Null means either that the text is not pooled or that it has no String yet.
    return node != nullptr ? node->entry->string : nullptr;
}

void StringPool::setString(const char* text, Instance* string) {
    if (text != nullptr) {
        setString(text, text_length(text), string);
    }
}

void StringPool::setString(const char* text, int length, Instance* string) {
    if (text == nullptr) {
        return;
    }
    if (Node* node = find(text, length, hash(text, length))) {
        // The reference count is unchanged; passing null makes the pool forget the String.
        node->entry->string = string;
    }
}

int StringPool::references(const char* text) const {
    if (text == nullptr) {
        return 0;
    }
    int length = text_length(text);
    Node* node = find(text, length, hash(text, length));
    return node != nullptr ? node->entry->references : 0;
}

int StringPool::bucketSize(int bucket) const {
    if (buckets == nullptr || bucket < 0 || bucket >= kBuckets || !buckets[bucket].used) {
        return 0;
    }
    int size = 0;
    for (const Node* node = &buckets[bucket].first; node != nullptr; node = node->next) {
        ++size;
    }
    return size;
}
