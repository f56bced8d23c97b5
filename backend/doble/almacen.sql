-- The local backend's stand-in for the hosted service's file storage: the
-- buckets and the objects (with their bytes, which the hosted service keeps
-- elsewhere), under the row rules that the migrations put on them.
create schema if not exists storage;
revoke all on schema storage from public;
grant usage on schema storage to anon, authenticated;

create table if not exists storage.buckets (
  id text primary key,
  name text not null,
  public boolean not null default false,
  file_size_limit bigint,
  allowed_mime_types text[]
);
revoke all on storage.buckets from public, anon, authenticated;
grant select on storage.buckets to anon, authenticated;

create table if not exists storage.objects (
  bucket_id text not null references storage.buckets (id),
  name text not null,
  owner uuid default auth.uid(),
  contenido bytea not null,
  tipo text not null,
  creado timestamptz not null default now(),
  primary key (bucket_id, name)
);
alter table storage.objects enable row level security;
alter table storage.objects force row level security;
revoke all on storage.objects from public, anon, authenticated;
grant select (bucket_id, name, owner, contenido, tipo, creado), insert (bucket_id, name, contenido, tipo), update (contenido, tipo), delete on storage.objects to authenticated;

-- The folders of an object name: "a/b/c.webp" → {a, b}.
create or replace function storage.foldername(name text) returns text[]
language sql immutable
as $$ select (string_to_array(name, '/'))[1:greatest(cardinality(string_to_array(name, '/')) - 1, 0)] $$;
grant execute on function storage.foldername(text) to anon, authenticated;
