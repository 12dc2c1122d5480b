// The map itself: an AVL tree with parent links, so that iteration and
// freeing need neither recursion nor a stack.
#include <cstdlib>

#include "kv_map.h"
#include "kv_node.h"

// Bytes compare as unsigned, and a NUL met at the same place in both keys ends the loop so that
// only the lengths decide. For example "ab\0x" and "ab\0y" (4 bytes each) compare equal, while
// "ab" (2) sorts before "ab\0" (3) because the common bytes match and the shorter key comes first.
int kv_map_compare(const kv_entry* a, const kv_entry* b)
{
    const unsigned char* x = (const unsigned char*)a->key;
    const unsigned char* y = (const unsigned char*)b->key;
    uint64_t common = a->key_len < b->key_len ? a->key_len : b->key_len;
    for (uint64_t i = 0; i < common; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
        // Like strncmp: a shared NUL ends the byte comparison.
        if (x[i] == 0)
            break;
    }
    if (a->key_len == b->key_len)
        return 0;
    return a->key_len < b->key_len ? -1 : 1;
}

kv_map* kv_map_new()
{
    // An empty map is only a null root; every node and entry is allocated by kv_map_insert.
    kv_map* map = (kv_map*)malloc(sizeof(kv_map));
    if (!map)
        return nullptr;
    map->root = nullptr;
    return map;
}

// The caller must pass a non-null node.
static kv_node* leftmost(kv_node* node)
{
    while (node->left)
        node = node->left;
    return node;
}

// Takes the smallest node out, one at a time: each is a left child or the
// root, and its right subtree simply moves up into its place.  No node is
// touched after it is freed, which a plain in-order walk could not promise.
void kv_map_free(kv_map* map)
{
    if (!map)
        return;
    kv_node* node = map->root ? leftmost(map->root) : nullptr;
    // The node being freed never has a left child, because it is always the leftmost node of what
    // remains. Heights are not kept up to date here, since the whole tree goes.
    while (node) {
        kv_node* parent = node->parent;
        kv_node* right = node->right;
        kv_node* next = parent;
        if (right) {
            right->parent = parent;
            next = leftmost(right);
        }
        if (parent)
            parent->left = right;
        else
            map->root = right;
        free(node->entry);
        free(node);
        node = next;
    }
    free(map);
}

// A missing child counts as height 0, so a leaf has height 1.
static uint64_t height_of(const kv_node* node)
{
    return node ? node->height : 0;
}

static void update_height(kv_node* node)
{
    uint64_t left = height_of(node->left), right = height_of(node->right);
    node->height = 1 + (left > right ? left : right);
}

// A null parent means old_child was the root.
static void replace_child(kv_map* map, kv_node* parent, kv_node* old_child, kv_node* new_child)
{
    if (!parent)
        map->root = new_child;
    else if (parent->left == old_child)
        parent->left = new_child;
    else
        parent->right = new_child;
}

// Lifts node's right child into node's place; returns the lifted node.
static kv_node* rotate_left(kv_map* map, kv_node* node)
{
    kv_node* lifted = node->right;
    node->right = lifted->left;
    if (lifted->left)
        lifted->left->parent = node;
    lifted->parent = node->parent;
    replace_child(map, node->parent, node, lifted);
    lifted->left = node;
    node->parent = lifted;
    // Node is now lifted's child, so its height must be set first; lifted's height depends on it.
    update_height(node);
    update_height(lifted);
    return lifted;
}

// The mirror of rotate_left: lifts node's left child into node's place and returns it.
static kv_node* rotate_right(kv_map* map, kv_node* node)
{
    kv_node* lifted = node->left;
    node->left = lifted->right;
    if (lifted->right)
        lifted->right->parent = node;
    lifted->parent = node->parent;
    replace_child(map, node->parent, node, lifted);
    lifted->right = node;
    node->parent = lifted;
    update_height(node);
    update_height(lifted);
    return lifted;
}

// Walks from a newly linked node up to the root, refreshing each height. When one side is two
// taller, it rotates. If the taller child leans inward (left child with a taller right subtree),
// that child is first rotated the other way, which turns the zig-zag into a straight line. A
// single rotation then restores the balance.
static void rebalance_upwards(kv_map* map, kv_node* node)
{
    for (; node; node = node->parent) {
        update_height(node);
        uint64_t left = height_of(node->left), right = height_of(node->right);
        if (left > right + 1) {
            if (height_of(node->left->left) < height_of(node->left->right))
                rotate_left(map, node->left);
            // The loop goes on from the lifted node, whose height the rotation has already set, so
            // the next step examines its parent.
            node = rotate_right(map, node);
        } else if (right > left + 1) {
            if (height_of(node->right->right) < height_of(node->right->left))
                rotate_right(map, node->right);
            node = rotate_left(map, node);
        }
    }
}

int kv_map_insert(kv_map* map, const void* key, size_t key_len, const void* value, size_t value_len)
{
    // Both blocks are allocated before the tree is touched, so a failure leaves the map exactly as
    // it was. The key and value pointers are stored as given, and the caller's bytes must outlive
    // the map.
    kv_entry* entry = (kv_entry*)malloc(sizeof(kv_entry));
    if (!entry)
        return -1;
    kv_node* node = (kv_node*)malloc(sizeof(kv_node));
    if (!node) {
        free(entry);
        return -1;
    }
    entry->key_len = key_len;
    entry->value_len = value_len;
    entry->key = key;
    entry->value = value;
    node->left = node->right = nullptr;
    node->height = 1;
    node->entry = entry;

    kv_node* parent = nullptr;
    bool as_left = false;
    for (kv_node* at = map->root; at;) {
        int order = kv_map_compare(entry, at->entry);
        parent = at;
        if (order < 0) {
            as_left = true;
            at = at->left;
        } else if (order > 0) {
            as_left = false;
            at = at->right;
        } else {
            // An equal key goes in just before the equal node, so both stay.
            if (at->left) {
                // The rightmost node of the equal node's left subtree is its in-order predecessor.
                // Hanging the new node as that predecessor's right child places it directly before
                // the equal node.
                parent = at->left;
                while (parent->right)
                    parent = parent->right;
                as_left = false;
            } else {
                // With no left subtree, the new node becomes the equal node's left child, which is
                // again directly before it.
                as_left = true;
            }
            break;
        }
    }
    node->parent = parent;
    if (!parent)
        map->root = node;
    else if (as_left)
        parent->left = node;
    else
        parent->right = node;
    rebalance_upwards(map, node);
    return 0;
}

const void* kv_map_lookup(const kv_map* map, const void* key, size_t key_len, size_t* value_len)
{
    // Only the key fields take part in kv_map_compare, so the probe's value stays null.
    kv_entry probe = {key_len, 0, key, nullptr};
    for (const kv_node* at = map->root; at;) {
        int order = kv_map_compare(&probe, at->entry);
        if (order < 0) {
            at = at->left;
        } else if (order > 0) {
            at = at->right;
        } else {
            if (value_len)
                *value_len = (size_t)at->entry->value_len;
            // When equal keys exist, this returns the value of whichever equal node the descent
            // meets first.
            return at->entry->value;
        }
    }
    return nullptr;
}

// Without a right subtree, climbs while the node is a right child. The first ancestor reached from
// its left side is the next node, and the climb gives null after the last node.
static const kv_node* successor(const kv_node* node)
{
    if (node->right)
        return leftmost(node->right);
    while (node->parent && node->parent->right == node)
        node = node->parent;
    return node->parent;
}

int kv_map_foreach(const kv_map* map, kv_map_visit visit, void* user)
{
    const kv_node* node = map->root ? leftmost(map->root) : nullptr;
    while (node) {
        const kv_node* next = successor(node);
        const kv_entry* e = node->entry;
        int result = visit(e->key, (size_t)e->key_len, e->value, (size_t)e->value_len, user);
        // Any nonzero value, negative or positive, ends the walk and is handed back unchanged, so
        // a callback can pass its own error code through.
        if (result != 0)
            return result;
        node = next;
    }
    return 0;
}
